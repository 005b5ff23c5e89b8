// Rectification of slot 0 ("File 1"): the pending continuum, shown and edited until Accept.
#pragma once

#include "platform/winapi.h"
#include "workspace/workspace.h"

// Command 203 ("Rectify"). Switches a pending rectification off (the continuum is kept but no
// longer shown), or on: then a pending normalisation is dropped and the continuum is built anew
// from slot 0's own points (its fluxes shown at their displayed values), discarding any mouse
// edits. When slot 0 offers fewer than two local maxima the continuum stays empty and a box
// owned by `mainWindow` says so; points can still be added with the mouse. Repaints the plot.
void rectifyCommand(Workspace& ws, HWND mainWindow, HWND plotWindow);
