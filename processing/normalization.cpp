#include "processing/normalization.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

int slot0Count(const Workspace& ws) {
  return std::clamp(ws.slots[0].pointCount, 0, kMaxPoints);
}

// The own level the displayed normalizeLevel stands for: the own flux of the picked point while
// the level is that point's displayed flux, else (the -1.0 of no pick, or the point moved since
// it was picked) the level less the stacking raise.
long double ownLevel(const Workspace& ws) {
  const SpectrumSlot& slot0 = ws.slots[0];
  const int i = ws.normalizeIndex;
  if (i >= 0 && i < slot0Count(ws) && slot0.plotPoints[i].flux == ws.normalizeLevel) {
    return slot0.ownPoints[i].flux;
  }
  return ws.normalizeLevel - static_cast<long double>(slot0.stackRaise);
}

}  // namespace

void normalizeCommand(Workspace& ws, HWND plotWindow) {
  if (ws.normalizeMode) {
    ws.normalizeMode = 0;
  } else {
    ws.normalizeMode = 1;
    ws.rectifyMode = 0;
    ws.normalizeLevel = -1.0f;
    // The highest own flux, which the stacking raise cannot round into a tie with its
    // neighbours; the level shown is its displayed flux.
    const SpectrumSlot& slot0 = ws.slots[0];
    double highest = -1.0 - slot0.stackRaise;
    for (int i = 0; i < slot0Count(ws); ++i) {
      if (slot0.ownPoints[i].flux > highest) {
        highest = slot0.ownPoints[i].flux;
        ws.normalizeIndex = i;
        ws.normalizeLevel = slot0.plotPoints[i].flux;
      }
    }
  }
  InvalidateRect(plotWindow, nullptr, TRUE);
}

bool normalizationLevelUsable(const Workspace& ws) {
  const long double level = ownLevel(ws);
  if (!std::isfinite(level) || level == 0) return false;
  constexpr long double kLargestFloat = std::numeric_limits<float>::max();
  const SpectrumPoint* points = ws.slots[0].ownPoints;
  return std::none_of(points, points + slot0Count(ws), [&](const SpectrumPoint& p) {
    return std::isfinite(p.flux) && std::fabs(p.flux / level) > kLargestFloat;
  });
}

double normalizationOwnLevel(const Workspace& ws) {
  return static_cast<double>(ownLevel(ws));
}

void divideByNormalizationLevel(Workspace& ws) {
  const long double level = ownLevel(ws);
  SpectrumSlot& slot0 = ws.slots[0];
  for (int i = 0; i < slot0Count(ws); ++i) {
    setOwnFlux(slot0, i, static_cast<float>(slot0.ownPoints[i].flux / level));
  }
}
