#include "processing/normalization.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

int slot0Count(const Workspace& ws) {
  return std::clamp(ws.slots[0].pointCount, 0, kMaxPoints);
}

// The stacking raise is a display aid: slot 0's own fluxes are divided by its own level, the
// picked displayed flux less the raise.
long double ownLevel(const Workspace& ws) {
  return ws.normalizeLevel - static_cast<long double>(ws.slots[0].stackRaise);
}

}  // namespace

void normalizeCommand(Workspace& ws, HWND plotWindow) {
  if (ws.normalizeMode) {
    ws.normalizeMode = 0;
  } else {
    ws.normalizeMode = 1;
    ws.rectifyMode = 0;
    ws.normalizeLevel = -1.0f;
    const SpectrumPoint* points = ws.slots[0].plotPoints;
    for (int i = 0; i < slot0Count(ws); ++i) {
      if (points[i].flux > ws.normalizeLevel) {
        ws.normalizeLevel = points[i].flux;
        ws.normalizeIndex = i;
      }
    }
  }
  InvalidateRect(plotWindow, nullptr, TRUE);
}

bool normalizationLevelUsable(const Workspace& ws) {
  const long double raise = ws.slots[0].stackRaise;
  const long double level = ownLevel(ws);
  if (!std::isfinite(level) || level == 0) return false;
  constexpr long double kLargestFloat = std::numeric_limits<float>::max();
  const SpectrumPoint* points = ws.slots[0].plotPoints;
  return std::none_of(points, points + slot0Count(ws), [&](const SpectrumPoint& p) {
    return std::isfinite(p.flux) && std::fabs((p.flux - raise) / level) > kLargestFloat;
  });
}

void divideByNormalizationLevel(Workspace& ws) {
  const long double raise = ws.slots[0].stackRaise;
  const long double level = ownLevel(ws);
  SpectrumPoint* points = ws.slots[0].plotPoints;
  for (int i = 0; i < slot0Count(ws); ++i) {
    const float quotient = static_cast<float>((points[i].flux - raise) / level);
    points[i].flux = raisedFlux(quotient, ws.slots[0].stackRaise);
  }
}
