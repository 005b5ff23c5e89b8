// The five pens of a plot paint: one per slot and the marker pen, in the colours of the paint.
#pragma once

#include "platform/winapi.h"
#include "workspace/workspace.h"

struct PlotPens {
  HPEN slotPens[kSlotCount];  // slot s's curve, symbols and legend sample; slot 0 also the band
  HPEN markerPen;             // continuum, normalisation level and marker
};

// Colour of slot s's pen. A black screen is a screen paint with white on black set; a picture is
// never one. With colour off every pen is white on a black screen and black elsewhere.
COLORREF slotPenColor(int slot, bool colorOn, bool blackScreen);

// Colour of the marker pen, by the same rule.
COLORREF markerPenColor(bool colorOn, bool blackScreen);

// Creates the five solid pens of width 1; the caller releases them with deletePlotPens once none
// of them is selected any more.
PlotPens createPlotPens(bool colorOn, bool blackScreen);
void deletePlotPens(const PlotPens& pens);
