/*
 * Writes axis titles and spectrum names around the frame of a picture, choosing the flux title
 * from the data. The upright texts come first, then the turned one, each with a font created here,
 * deselected and deleted again. The text colour changes per name and is put back to black.
 */
#include "plot/picture_titles.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "plot/pens.h"
#include "plot/plot_frame.h"
#include "plot/plot_state.h"

namespace {

constexpr double kNormalisedLow = 0.8;   // flux units: a normalised spectrum's upper fluxes
constexpr double kNormalisedHigh = 1.3;  // lie near 1

// A slot's label cut before its last ".", as the legend beside the curves writes it.
std::string shortLabel(const SpectrumSlot& slot) {
  const std::string label(slot.label, strnlen(slot.label, kLabelSize));
  const std::size_t dot = label.rfind('.');
  // "a.b.dat" becomes "a.b", while ".dat" stays whole instead of becoming empty.
  return dot == std::string::npos || dot == 0 ? label : label.substr(0, dot);
}

}  // namespace

bool showsNormalisedFlux(const Workspace& ws) {
  if (ws.view.fluxExponent != 0) return false;
  bool any = false;
  for (const SpectrumSlot& slot : ws.slots) {
    if (!slot.loaded || slot.pointCount <= 0) continue;
    const int count = std::min(slot.pointCount, kMaxPoints);
    // A copy, because nth_element reorders what it works on.
    std::vector<float> flux(count);
    for (int j = 0; j < count; ++j) flux[j] = slot.ownPoints[j].flux;
    // For 200 points this is index 189 in ascending order, so up to 10 stray high fluxes cannot
    // shift the result.
    const auto high = flux.begin() + (count - 1) * 95 / 100;
    std::nth_element(flux.begin(), high, flux.end());
    if (!(*high >= kNormalisedLow && *high <= kNormalisedHigh)) return false;
    any = true;
  }
  // Still false when no loaded slot has points, which gives the plain title.
  return any;
}

void drawPictureTitles(const PlotPaint& paint, const Workspace& ws, int fontHeight) {
  HDC dc = paint.dc;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  HFONT upright = createPlotFont(fontHeight, 0);
  HGDIOBJ previous = SelectObject(dc, upright);
  const int left = frameLeft(paint.width);
  const int right = frameRight(paint.width);
  const std::string xTitle = "Wavelength (\u00c5)";
  drawPlotText(dc, (left + right) / 2 - 4 * static_cast<int>(xTitle.size()),
               frameBottom(paint.height) + 50, xTitle);
  if (!ws.legendOn) {
    int row = 0;
    // Rows grow upward from the frame and unloaded slots take none: with a font height of 14, the
    // first name lies 20 pixels above the frame top, the next 36.
    for (int s = kSlotCount - 1; s >= 0; --s) {
      const SpectrumSlot& slot = ws.slots[s];
      if (!slot.loaded) continue;
      SetTextColor(dc, slotPenColor(s, ws.colorOn != 0, false));
      drawPlotText(dc, right - 140, frameTop(paint.height) - (row + 1) * (fontHeight + 2) - 4,
                   shortLabel(slot));
      ++row;
    }
    SetTextColor(dc, RGB(0, 0, 0));
  }
  // GDI cannot properly delete a font that is still selected, so the previous one goes back first.
  SelectObject(dc, previous);
  DeleteObject(upright);

  HFONT turned = createPlotFont(fontHeight, 900);
  previous = SelectObject(dc, turned);
  const std::string yTitle = showsNormalisedFlux(ws) ? "Normalised flux" : "Flux";
  // Turned text runs upward from its start, so it starts below the middle by 4 pixels a character:
  // 60 for "Normalised flux".
  drawPlotText(dc, left - 50,
               (frameTop(paint.height) + frameBottom(paint.height)) / 2 +
                   4 * static_cast<int>(yTitle.size()),
               yTitle);
  SelectObject(dc, previous);
  DeleteObject(turned);
}
