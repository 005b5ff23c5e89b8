// The plot paint: frame, ticks and content layers drawn anew from the workspace on every paint.
#pragma once

#include "platform/winapi.h"

// One paint in progress: the surface it draws on and how.
struct PlotPaint {
  HDC dc;            // the window's surface, or the picture being recorded
  int width;         // W, pixels (400 for a picture)
  int height;        // H, pixels (300 for a picture)
  bool picture;      // drawn into the clipboard picture: no background, no readout
  bool blackScreen;  // a screen paint with white on black set
};

// Handles WM_PAINT of the plot window: paints the client area from theWorkspace, or, while
// copyPending is set, records the paint as a 400 x 300 picture, places it on the clipboard and
// clears copyPending. Sets plotWidth and plotHeight of thePlotState.
void paintPlot(HWND window);

// The picture a paint records for the clipboard, with axis titles ("Wavelength (Å)", "Flux" or
// "Normalised flux") and, when the legend is off, the loaded slots' names added: for an export.
// The clipboard is not touched; the caller owns the picture (DeleteEnhMetaFile).
HENHMETAFILE recordTitledPicture(HWND window);
