// The data layers of the plot: spectrum curves, the continuum, the normalisation level and the
// zoom band.
#pragma once

#include "platform/winapi.h"
#include "plot/plot_paint.h"
#include "plot/plot_state.h"
#include "workspace/workspace.h"

// Draws the curve of `spectrum` in `pen`: a segment is drawn exactly when its end point lies in
// the curve box (strictly inside 5 % .. 95 % of the width and 12 % .. 87.5 % of the height);
// otherwise the pen only moves there. With symbols on, every point drawn to gets the symbol of
// `symbolKind`, and so does the first point wherever it lies. Needs both spans non-zero.
void drawCurve(const PlotPaint& paint, const ViewWindow& view, const SpectrumSlot& spectrum,
               int symbolKind, bool symbolsOn, HPEN pen);

// Draws the continuum as a polyline with a circle at each point, in `pen`, with no box test.
void drawContinuum(const PlotPaint& paint, const ViewWindow& view, const ContinuumPoints& continuum,
                   HPEN pen);

// Draws the normalisation level across the data area and a circle on slot 0's picked point, in
// `pen`. The circle is left out when the picked index is not one of slot 0's points.
void drawNormalization(const PlotPaint& paint, const Workspace& ws, HPEN pen);

// Draws the outline of the zoom band between its two corners in `pen`.
void drawZoomBand(const PlotPaint& paint, const PlotState& state, HPEN pen);
