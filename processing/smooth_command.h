// The "s" buttons: smoothing one slot's displayed fluxes at the workspace's smoothing width.
#pragma once

#include "workspace/shell.h"
#include "workspace/workspace.h"

// Smooths the displayed fluxes of slot `slot` (0 .. 3) in place at ws.smoothWidth samples, in
// one fixed work area, and its own fluxes with them. Wavelengths, source points, bounds and view
// stay as they are. A slot of fewer than two points is left unchanged. Works on whatever points
// the slot holds, loaded or not.
void smoothSlot(Workspace& ws, int slot);

// Commands 324 .. 327 ("s" of slots 0 .. 3): smoothSlot for slot command - 324, then a repaint
// of the plot.
void smoothCommand(Workspace& ws, Shell& shell, int command);
