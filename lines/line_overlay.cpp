#include "lines/line_overlay.h"

#include <algorithm>
#include <cstring>

#include "plot/plot_state.h"

namespace {

constexpr int kOddLiftPixels = 16;    // odd entries stand higher, so neighbours' labels clear
constexpr int kLabelRisePixels = 16;  // label top above the tick top
constexpr int kLabelCharPixels = 5;   // a label starts 5 pixels per character left of its tick

bool isBandEnd(const ReferenceLine& entry) {
  return std::strcmp(entry.lineLabel, kBandEndLabel) == 0;
}

}  // namespace

void drawLineClass(HDC dc, int width, int height, const ViewWindow& view,
                   const LineClass& lineClass) {
  const int baseY = static_cast<int>(0.125 * height);
  const int topY = static_cast<int>(0.115 * height);
  const int bandEndY = static_cast<int>(0.125 * height + 1);
  const int count = std::min(lineClass.lineCount, kMaxReferenceLines);
  int previousX = 0;  // column of the entry before, where a band ending here starts
  for (int i = 0; i < count; ++i) {
    const ReferenceLine& entry = lineClass.lines[i];
    const int startX = previousX;
    const int x = curveWavelengthToX(view, width, entry.wavelength);
    previousX = x;
    if (!(0.05 * width < x && x < 0.95 * width)) continue;
    if (isBandEnd(entry)) {
      if (i == 0) continue;
      MoveToEx(dc, startX, topY, nullptr);
      LineTo(dc, x, topY);
      LineTo(dc, x, bandEndY);
      continue;
    }
    const int tickTopY = i % 2 == 1 ? topY - kOddLiftPixels : topY;
    MoveToEx(dc, x, baseY, nullptr);
    LineTo(dc, x, tickTopY);
    const int n = static_cast<int>(strnlen(entry.lineLabel, kLineLabelSize - 1));
    if (n > 0) {
      TextOutA(dc, x - kLabelCharPixels * n, tickTopY - kLabelRisePixels, entry.lineLabel, n);
    }
  }
}

void drawLineOverlay(HDC dc, int width, int height, int classIndex) {
  if (classIndex < 0 || classIndex >= kMaxLineClasses) return;
  drawLineClass(dc, width, height, theWorkspace.view, theLineCatalogue.classes[classIndex]);
}
