#include "plot/plot_frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr long long kMaxYTickIntervals = 100;    // above 2.0: at most 101 ticks
constexpr long long kMaxLabelledIntervals = 25;  // a view in a small unit: labels for 26 ticks

// Draws a line from (x1, y1) to (x2, y2), the end pixel not covered.
void line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

// Draws `length` characters with the first character cell's top left at (x, y).
void text(HDC dc, int x, int y, const char* chars, int length) {
  if (length > 0) TextOutA(dc, x, y, chars, length);
}

// Visits the ticks from the origin in steps of `step` through origin + span, both ends included,
// counted in 64 bits so that a view near the int range cannot overflow. `pixelOf` maps a tick to
// its pixel; a tick on the same pixel as the one before is skipped, line and label: its line
// would cover the same pixels again and its label would be written over the one before. `draw`
// gets the tick and its pixel.
//
// The mapping is monotonic in the tick, so the next tick on another pixel is found by an
// exponential then binary search: a view of billions of ticks (wavelengths in the wrong unit,
// fluxes of 1e30) costs a few thousand mappings instead of billions.
template <typename PixelOf, typename Draw>
void forEachTick(long long origin, long long span, long long step, PixelOf pixelOf, Draw draw) {
  if (span < 0) return;
  const long long last = span / step;  // ticks are origin + k * step for k = 0 .. last
  const auto pixelAt = [&](long long k) { return pixelOf(origin + k * step); };
  long long k = 0;
  while (true) {
    const int pixel = pixelAt(k);
    draw(origin + k * step, pixel);
    if (k == last) return;
    long long reach = 1;
    while (k + reach < last && pixelAt(k + reach) == pixel) reach *= 2;
    long long high = std::min(k + reach, last);
    if (pixelAt(high) == pixel) return;  // every remaining tick shares this pixel
    long long low = k + reach / 2;       // known to lie on `pixel`
    while (high - low > 1) {
      const long long middle = low + (high - low) / 2;
      (pixelAt(middle) == pixel ? low : high) = middle;
    }
    k = high;
  }
}

}  // namespace

// The plot's Arial at `escapementTenths` (900 reads upward); height 0 is the surface's default.
HFONT createPlotFont(int height, int escapementTenths) {
  LOGFONTA font{};
  font.lfHeight = height;
  font.lfEscapement = escapementTenths;
  font.lfWeight = FW_NORMAL;
  std::strncpy(font.lfFaceName, "Arial", LF_FACESIZE - 1);
  return CreateFontIndirectA(&font);
}

void drawPlotText(HDC dc, int x, int y, const std::string& s) {
  if (!s.empty()) TextOutA(dc, x, y, s.c_str(), static_cast<int>(s.size()));
}

void drawReadout(const PlotPaint& paint, const PlotState& state, const ViewWindow& view) {
  char buffer[64];
  int length = std::snprintf(buffer, sizeof buffer, "WL: %6.1f", state.readoutWavelength);
  text(paint.dc, paint.width - 90, 10, buffer, length);
  // A view in a small unit would read 0.000 everywhere: its fluxes are written with an exponent.
  length = view.fluxExponent == 0
               ? std::snprintf(buffer, sizeof buffer, "Y:    %6.3f", state.readoutFlux)
               : std::snprintf(buffer, sizeof buffer, "Y: %.3e", state.readoutFlux);
  text(paint.dc, paint.width - 90, 30, buffer, length);
}

void drawXAxis(const PlotPaint& paint, const ViewWindow& view) {
  const int bottom = frameBottom(paint.height);
  line(paint.dc, frameLeft(paint.width), bottom, frameRight(paint.width), bottom);
  if (view.xSpan == 0) return;
  const bool wide = view.xSpan >= 100;
  const int majorStep = wide ? 100 : 10;
  const int minorStep = wide ? 10 : 1;
  const auto columnOf = [&](long long d) {
    return wavelengthToX(view, paint.width, static_cast<double>(d));
  };
  forEachTick(view.xOrigin, view.xSpan, majorStep, columnOf, [&](long long d, int x) {
    line(paint.dc, x, bottom - 4, x, bottom + 5);
    char label[24];
    const int length = std::snprintf(label, sizeof label, "%lld", d);
    text(paint.dc, x - 8, bottom + 46, label, length);
  });
  forEachTick(view.xOrigin, view.xSpan, minorStep, columnOf,
              [&](long long, int x) { line(paint.dc, x, bottom - 2, x, bottom + 3); });
}

void drawYAxis(const PlotPaint& paint, const ViewWindow& view) {
  const int left = frameLeft(paint.width);
  line(paint.dc, left, frameBottom(paint.height), left, frameTop(paint.height));
  if (view.ySpan == 0) return;
  const long long top = static_cast<long long>(view.yOrigin) + view.ySpan;  // tenths
  long long step = top <= 20 ? 1 : top <= 1000 ? 10 : top <= 10000 ? 100 : 10000;
  // Above 2.0 the step grows tenfold while it would draw more ticks than the steps below 10000
  // tenths ever give from 0 (101): raw counts of 1e5 and more would otherwise fill the axis
  // with a solid bar of ticks.
  if (top > 20) {
    while (view.ySpan / step > kMaxYTickIntervals) step *= 10;
  }
  // Labelled ticks that outnumber the rows of the frame would be written over one another, so a
  // view that deep (a bad pixel far below the data) keeps its ticks but shows no labels.
  const long long rows = frameBottom(paint.height) - frameTop(paint.height);
  // A view in a small flux unit is labelled at any height its few ticks fit, with its unit.
  const bool inSmallUnit = view.fluxExponent != 0;
  const bool labelled = (top <= 20 && view.ySpan / step < rows) ||
                        (inSmallUnit && view.ySpan / step <= kMaxLabelledIntervals);
  if (inSmallUnit) {
    char unit[32];
    const int length = std::snprintf(unit, sizeof unit, "\u00d71e%d", view.fluxExponent);
    text(paint.dc, left - 30, frameTop(paint.height) - 24, unit, length);
  }
  const auto rowOf = [&](long long d) {
    return tenthsToY(view, paint.height, static_cast<double>(d));
  };
  forEachTick(view.yOrigin, view.ySpan, step, rowOf, [&](long long d, int y) {
    line(paint.dc, left - 4, y, left + 4, y);
    if (labelled) {
      char label[48];
      // Formed in double: a float cannot tell tenths apart beyond some half a million, and
      // below that both print the same digits.
      const double value = d * 0.1 + 0.00001;
      const int length = std::snprintf(label, sizeof label, "%3.1f", value);
      text(paint.dc, left - 30, y - 8, label, length);
    }
  });
}
