// The legend: a box of labelled sample lines when the spectra are not stacked, labels beside the
// curves when they are.
#pragma once

#include "platform/winapi.h"
#include "plot/plot_paint.h"
#include "workspace/workspace.h"

// True when the legend is drawn as labels beside the stacked curves rather than as a box.
bool legendBesideCurves(const Workspace& ws);

// Draws the outline of the legend box, 200 pixels wide and 20 per loaded slot, with the stock
// black pen (white on a black screen). Only for the box form.
void drawLegendBox(const PlotPaint& paint, const Workspace& ws);

// Draws the legend entry of slot `slot`, the `row`-th loaded slot counted from slot 3 (row 0 is
// the box's bottom row and the lowest curve). Beside the curves: the label without its
// extension, above the level 1.0 of that curve's stacking (its stackRaise). In the box: the whole label and a
// sample line in `slotPen`, with symbols when they are on.
void drawLegendEntry(const PlotPaint& paint, const Workspace& ws, int slot, int row, HPEN slotPen);
