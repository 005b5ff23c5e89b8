// The fixed furniture of every plot paint: pointer readout, axes, ticks and tick labels.
#pragma once

#include <string>

#include "plot/plot_paint.h"
#include "plot/plot_state.h"
#include "workspace/workspace.h"

// The plot's Arial at `escapementTenths` (900 reads upward); height 0 is the surface's default.
// The caller releases it.
HFONT createPlotFont(int height, int escapementTenths);

// Writes `s` with its top left at (x, y) in the current font and colour; nothing when empty.
void drawPlotText(HDC dc, int x, int y, const std::string& s);

// Draws the readout of the pointer's wavelength and flux at the top right, in the current font;
// the flux with an exponent when the view counts in a small unit.
void drawReadout(const PlotPaint& paint, const PlotState& state, const ViewWindow& view);

// Draws the horizontal axis, then major ticks labelled with their wavelength in the current
// (turned) font, then minor ticks. A view with an xSpan of 0 gets the axis alone; a negative
// xSpan gives no tick.
void drawXAxis(const PlotPaint& paint, const ViewWindow& view);

// Draws the vertical axis and the y ticks; the ticks are labelled in the current font while the
// view's top is at most 2.0 flux units and the frame has a row for each of them. Above 2.0 the
// step grows tenfold while there would be more than 101 ticks. A view in a small flux unit gets
// labels while it has at most 26 ticks, and its unit ("×1e-14") above the axis. A view with a
// ySpan of 0 gets the axis alone.
void drawYAxis(const PlotPaint& paint, const ViewWindow& view);
