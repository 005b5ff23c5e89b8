/*
 * Chooses the paint's colours and owns the creation and deletion of its pens. Colours are fixed at
 * creation, so a change of colour mode or background needs a new set. The order is create, draw,
 * select another pen into the device context, then delete.
 */
#include "plot/pens.h"

namespace {

// Slot colours on a black screen and on every other paint; green is lighter on black.
constexpr COLORREF kSlotOnBlack[kSlotCount] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 255, 0),
                                               RGB(128, 0, 128)};
constexpr COLORREF kSlotOther[kSlotCount] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 128, 0),
                                             RGB(128, 0, 128)};

COLORREF monochrome(bool blackScreen) {
  return blackScreen ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

}  // namespace

COLORREF slotPenColor(int slot, bool colorOn, bool blackScreen) {
  if (!colorOn) return monochrome(blackScreen);
  // The slot indexes a table of kSlotCount colours, so it must be 0 .. kSlotCount - 1.
  return blackScreen ? kSlotOnBlack[slot] : kSlotOther[slot];
}

COLORREF markerPenColor(bool colorOn, bool blackScreen) {
  if (!colorOn) return monochrome(blackScreen);
  return blackScreen ? RGB(192, 0, 0) : RGB(128, 0, 0);
}

PlotPens createPlotPens(bool colorOn, bool blackScreen) {
  PlotPens pens{};
  for (int s = 0; s < kSlotCount; ++s) {
    pens.slotPens[s] = CreatePen(PS_SOLID, 1, slotPenColor(s, colorOn, blackScreen));
  }
  pens.markerPen = CreatePen(PS_SOLID, 1, markerPenColor(colorOn, blackScreen));
  return pens;
}

void deletePlotPens(const PlotPens& pens) {
  // DeleteObject fails on a pen still selected into a device context, which would leak the handle.
  for (HPEN pen : pens.slotPens) DeleteObject(pen);
  DeleteObject(pens.markerPen);
}
