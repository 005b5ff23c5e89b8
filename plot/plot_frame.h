// The fixed furniture of every plot paint: pointer readout, axes, ticks and tick labels.
#pragma once

#include "plot/plot_paint.h"
#include "plot/plot_state.h"
#include "workspace/workspace.h"

// Draws the readout of the pointer's wavelength and flux at the top right, in the current font.
void drawReadout(const PlotPaint& paint, const PlotState& state);

// Draws the horizontal axis, then major ticks labelled with their wavelength in the current
// (turned) font, then minor ticks. A view with an xSpan of 0 gets the axis alone; a negative
// xSpan gives no tick.
void drawXAxis(const PlotPaint& paint, const ViewWindow& view);

// Draws the vertical axis and the y ticks; the ticks are labelled in the current font while the
// view's top is at most 2.0 flux units and the frame has a row for each of them. A view with a
// ySpan of 0 gets the axis alone.
void drawYAxis(const PlotPaint& paint, const ViewWindow& view);
