#include "workspace/workspace.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

Workspace theWorkspace;

namespace {

static_assert(std::is_trivially_copyable_v<Workspace>, "the workspace is a plain record");

// Truncates toward zero. Values beyond the int range (a file may hold any finite number) give
// the nearest int instead of an undefined conversion; NaN gives 0.
int truncateToInt(double value) {
  if (!(value == value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

// An integer product or sum held in 64 bits, brought back into the int range.
int clampToInt(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// The visible wavelength range that starts at xMin's hundred and covers xMax with room to spare.
void wavelengthWindow(double xMin, double xMax, ViewWindow& view) {
  view.xOrigin = truncateToInt(xMin) / 100 * 100;
  view.xSpan = truncateToInt(xMax - xMin + 200.0) / 100 * 100;
}

// The height both rules share when the largest flux is above 10.
int largeFluxHeight(double yMin, double yMax) {
  return clampToInt((static_cast<std::int64_t>(truncateToInt(yMax - yMin)) / 10 + 1) * 100);
}

// The height of resetView: from the flux range, at least 10 tenths.
int rangeHeight(double yMin, double yMax) {
  if (yMax > 10.0) return largeFluxHeight(yMin, yMax);
  if (yMax - yMin >= 1.2) {
    return clampToInt((static_cast<std::int64_t>(truncateToInt(yMax - yMin)) + 1) * 10);
  }
  return 10;
}

// A flux window from bounds beyond what whole tenths in an int can hold (a bad pixel written as
// -1e30, say) cannot follow the rules above: their origin or height saturates and the window
// ends up far from every ordinary sample. Such a window keeps the largest flux at its top and
// reaches down as far as the int range allows.
void saturatedFluxWindow(double yMin, double yMax, ViewWindow& view) {
  const double topTenths = std::ceil(yMax * 10.0);
  const bool beyond = yMin * 10.0 < INT_MIN || topTenths > INT_MAX ||
                      static_cast<std::int64_t>(view.yOrigin) + view.ySpan > INT_MAX ||
                      view.ySpan == INT_MAX;
  if (!beyond) return;
  const std::int64_t top = truncateToInt(topTenths);
  const std::int64_t origin = std::max<std::int64_t>(INT_MIN, top - INT_MAX);
  view.yOrigin = static_cast<int>(origin);
  view.ySpan = static_cast<int>(top - origin);
}

// Counts, stacks and measures the loaded slots, starting from the given extreme values.
struct RunningBounds {
  float xMin;
  float xMax;
  float yMin;
  float yMax;

  void addSlot(const SpectrumPoint* points, int count) {
    for (int j = 0; j < count; ++j) {
      if (points[j].flux < yMin) yMin = points[j].flux;
      if (points[j].flux > yMax) yMax = points[j].flux;
    }
    if (count > 0) {
      if (points[0].wavelength < xMin) xMin = points[0].wavelength;
      if (points[count - 1].wavelength > xMax) xMax = points[count - 1].wavelength;
    }
  }

  void store(DataBounds& bounds) const { bounds = {xMin, xMax, yMin, yMax}; }
};

// The flux unit exponent for the bounds: see kSmallFluxLimit.
int fluxExponentFor(const DataBounds& b) {
  const double largest =
      std::max(std::fabs(static_cast<double>(b.yMin)), std::fabs(static_cast<double>(b.yMax)));
  if (!std::isfinite(largest) || largest == 0.0 || largest >= kSmallFluxLimit) return 0;
  return static_cast<int>(std::floor(std::log10(largest)));
}

// The flux bounds in the view's unit.
void displayedFluxBounds(const DataBounds& b, const ViewWindow& view, double& yMin, double& yMax) {
  const double scale = fluxScale(view);
  yMin = b.yMin * scale;
  yMax = b.yMax * scale;
}

}  // namespace

void resetWorkspace(Workspace& ws) {
  std::memset(static_cast<void*>(&ws), 0, sizeof ws);  // every field starts at 0 but the few below
  ws.view = {3800, 800, 0, 10};
  ws.bounds = {3800.0f, 4600.0f, 0.0f, 1.0f};
  ws.smoothWidth = 2;
  ws.colorOn = 1;
}

void rebuildPlotPoints(Workspace& ws) {
  RunningBounds running{50000.0f, -1.0f, 100000.0f, -10000.0f};
  ws.loadedCount = 0;
  for (const SpectrumSlot& slot : ws.slots) ws.loadedCount += slot.loaded != 0;

  int stackIndex = 0;
  for (int s = kSlotCount - 1; s >= 0; --s) {
    SpectrumSlot& slot = ws.slots[s];
    if (!slot.loaded) continue;
    const double raise = stackIndex * static_cast<double>(ws.stackOffset);
    slot.stackRaise = raise;
    for (int j = 0; j < slot.pointCount; ++j) {
      const SpectrumPoint& source = slot.sourcePoints[j];
      slot.plotPoints[j].wavelength = source.wavelength;
      slot.plotPoints[j].flux = static_cast<float>(source.flux + raise);
      // As an unstacked slot displays it: a -0 reads +0, so that saves stay as they were.
      slot.ownPoints[j] = {source.wavelength, static_cast<float>(source.flux + 0.0)};
    }
    running.addSlot(slot.plotPoints, slot.pointCount);
    ++stackIndex;
  }
  running.store(ws.bounds);
}

void recomputeBounds(Workspace& ws) {
  RunningBounds running{1000000.0f, -1.0f, 1000000.0f, -1.0f};
  for (const SpectrumSlot& slot : ws.slots) {
    if (slot.loaded) running.addSlot(slot.plotPoints, slot.pointCount);
  }
  running.store(ws.bounds);
}

void resetView(Workspace& ws) {
  const DataBounds& b = ws.bounds;
  ws.view.fluxExponent = fluxExponentFor(b);
  double yMin = 0.0, yMax = 0.0;
  displayedFluxBounds(b, ws.view, yMin, yMax);
  wavelengthWindow(b.xMin, b.xMax, ws.view);
  // A spectrum stored in descending order can give a width of exactly 0, which cannot be
  // painted; the negative width of an empty workspace is left as it is.
  if (ws.view.xSpan == 0) wavelengthWindow(b.xMax, b.xMin, ws.view);
  ws.view.yOrigin = clampToInt(static_cast<std::int64_t>(truncateToInt(yMin)) * 10);
  ws.view.ySpan = rangeHeight(yMin, yMax);
  saturatedFluxWindow(yMin, yMax, ws.view);
}

void fitView(Workspace& ws) {
  const DataBounds& b = ws.bounds;
  ws.view.fluxExponent = fluxExponentFor(b);
  double yMin = 0.0, yMax = 0.0;
  displayedFluxBounds(b, ws.view, yMin, yMax);
  wavelengthWindow(b.xMin, b.xMax, ws.view);
  // As in resetView: only a width of exactly 0 cannot be painted.
  if (ws.view.xSpan == 0) wavelengthWindow(b.xMax, b.xMin, ws.view);
  ws.view.yOrigin = clampToInt(static_cast<std::int64_t>(truncateToInt(yMin)) * 10);
  if (yMax > 10.0) {
    ws.view.ySpan = largeFluxHeight(yMin, yMax);
  } else if (yMax - yMin >= 1.2) {
    ws.view.ySpan = truncateToInt((yMax + 0.01) * 10.0);
  } else {
    ws.view.ySpan = truncateToInt(yMax * 10.0);
  }
  // A largest flux near or below 0 gives no height from the rule above; the range then decides.
  if (ws.view.ySpan < 1) {
    ws.view.ySpan = rangeHeight(yMin, yMax);
  } else if (yMax <= 10.0 && ws.view.yOrigin < 0) {
    // That height counts from flux 0, so an origin below 0 (a smallest flux at or below -1)
    // would pull the window's top under the data by as much. The window then holds the data:
    // from the whole flux unit at or below the smallest flux up to the top the height gives.
    const std::int64_t top = ws.view.ySpan;
    const std::int64_t origin = static_cast<std::int64_t>(truncateToInt(std::floor(yMin))) * 10;
    ws.view.yOrigin = clampToInt(origin);
    ws.view.ySpan = clampToInt(top - ws.view.yOrigin);
  }
  saturatedFluxWindow(yMin, yMax, ws.view);
}
