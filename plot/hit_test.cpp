/*
 * Finds the point under a click by mapping points to pixels and comparing distances there, so the
 * reach stays the same on screen at every zoom. Both searches clamp the count, walk in array order
 * and return at the first hit, so among overlapping points the lowest index wins.
 */
#include "plot/hit_test.h"

#include <algorithm>

#include "plot/plot_state.h"

bool hitsPoint(const ViewWindow& view, int width, int height, double wavelengthAngstrom,
               double flux, POINT click) {
  // In 64 bits: a point far off the plot maps to the ends of the int range.
  const long long dx =
      static_cast<long long>(wavelengthToX(view, width, wavelengthAngstrom)) - click.x;
  const long long dy = static_cast<long long>(fluxToY(view, height, flux)) - click.y;
  constexpr long long kReach = 5;
  // Rejects far points before squaring: a difference near 2^32 would overflow 64 bits when
  // squared.
  if (dx <= -kReach || dx >= kReach || dy <= -kReach || dy >= kReach) return false;
  // Offsets 4 and 2 give 20, a hit; 3 and 4 give 25, a miss.
  return dx * dx + dy * dy < kReach * kReach;
}

int firstSpectrumPointHit(const ViewWindow& view, int width, int height,
                          const SpectrumPoint* points, int count, POINT click) {
  const int n = std::clamp(count, 0, kMaxPoints);
  for (int i = 0; i < n; ++i) {
    if (hitsPoint(view, width, height, points[i].wavelength, points[i].flux, click)) return i;
  }
  return -1;
}

int firstContinuumPointHit(const ViewWindow& view, int width, int height,
                           const ContinuumPoints& continuum, POINT click) {
  const int n = std::clamp(continuum.count, 0, kMaxContinuumPoints);
  for (int i = 0; i < n; ++i) {
    if (hitsPoint(view, width, height, continuum.wavelength[i], continuum.flux[i], click)) {
      return i;
    }
  }
  return -1;
}
