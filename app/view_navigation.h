// The commands that move or scale the visible window: zoom and shift on both axes. Each works on
// the window alone, so it is tested without any window of the program.
#pragma once

#include "workspace/workspace.h"

// A zoom or shift whose result would not fit the integer window, or whose span would grow past
// this size, leaves the window as it was: "Zoom Out" held down would otherwise grow past the int
// range.
constexpr long long kMaxViewSpan = 1'000'000'000;

// "Zoom In": three quarters of the wavelength span about its centre, rounded to 50 angstrom above
// a span of 200 and to 10 (plus 10 on the span) at or below it. A result span of 0 (reachable
// only from a negative span, the empty view) leaves the window unchanged.
void zoomIn(ViewWindow& view);

// "Zoom Out": one and a half times the wavelength span about its centre, the origin kept at 0 or
// above and rounded to 100 angstrom above a span of 200, else to 10; the span is not rounded.
void zoomOut(ViewWindow& view);

// "=>": the origin up by 50 angstrom when the span is above 100, else by 5.
void shiftWavelengthUp(ViewWindow& view);

// "<=": the origin down by 50 angstrom when the span is above 100, else by 5; never below 0.
void shiftWavelengthDown(ViewWindow& view);

// "Y Zoom In": the bottom up by an eighth of the height, the height to three quarters. A height
// that would become 0 (from 1) leaves the window unchanged, since the plot divides by it.
void yZoomIn(ViewWindow& view);

// "Y Zoom Out": the bottom down by three eighths of the height (never below 0), the height to one
// and a half times; a height of 0 or more always grows by at least one tenth, so that a height of
// 1 (where one and a half truncates back to 1) can still be widened.
void yZoomOut(ViewWindow& view);

// "Up": the bottom up by 1 tenth when the height is below 100, else by 10.
void shiftFluxUp(ViewWindow& view);

// "Down": the bottom down by 1 tenth when the height is below 100, else by 10; never below 0.
void shiftFluxDown(ViewWindow& view);

// A wheel step over the plot: "Zoom In" (in) or "Zoom Out" of the wavelength span, the origin
// then moved so that the wavelength `anchor` (angstrom) keeps its place across the window, on
// the grid that command rounds to (and never below 0 when zooming out). Unchanged when the
// command would leave the span unchanged.
void zoomWavelengthAbout(ViewWindow& view, double anchor, bool in);

// The same on the flux axis with "Y Zoom In" and "Y Zoom Out"; `anchor` in flux units (taken
// into the view's unit), the origin rounded to whole tenths.
void zoomFluxAbout(ViewWindow& view, double anchor, bool in);
