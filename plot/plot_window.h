// The plot child window: its procedure and the Copy command.
#pragma once

#include "platform/winapi.h"

// The plot window procedure: WM_CREATE zeroes the band corners and the readout, WM_PAINT paints
// everything from the workspace, the mouse messages go to the handlers of plot_mouse.h; every
// other message gets the default processing.
LRESULT CALLBACK PlotProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Command 213 ("Copy"): paints the plot once into a 400 x 300 picture placed on the clipboard,
// then asks for the screen paint again.
void copyPlotToClipboard(HWND plotWindow);
