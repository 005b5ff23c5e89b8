// Pointer input in the plot window: the readout, the zoom band, the continuum edits, the pick of
// the normalisation point and the line help. Positions are client pixels of the plot, signed,
// possibly outside it while the plot holds the capture; W and H are those of the last paint.
#pragma once

#include "platform/winapi.h"
#include "plot/plot_state.h"
#include "workspace/workspace.h"

// The readout's corner of a plot W pixels wide: (W - 95, 0) to (W, 45).
RECT readoutRect(int width);

// WM_MOUSEMOVE: while dragging, the band's moving corner follows (clamped) and the whole plot is
// repainted; otherwise the readout shows the pointer's wavelength and flux and only its corner is
// repainted.
void onPlotMouseMove(HWND window, Workspace& ws, PlotState& state, POINT pointer);

// WM_LBUTTONDOWN: starts or ends the band while the zoom is armed or dragging; else inserts a
// continuum point while a rectification is pending, or picks the normalisation point while a
// normalisation is; else nothing.
void onPlotLeftDown(HWND window, Workspace& ws, PlotState& state, POINT click);

// WM_RBUTTONDOWN: removes the first continuum point hit while a rectification is pending; else,
// with the line overlay on, shows the line help text (when a procedure for it is installed).
void onPlotRightDown(HWND window, Workspace& ws, PlotState& state, POINT click);
