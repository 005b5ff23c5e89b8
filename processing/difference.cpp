/*
 * Subtracts two spectra with differing wavelengths by interpolating the denser one at the points
 * of the sparser, then registers the result as a loaded slot.
 */
#include "processing/difference.h"

#include <algorithm>
#include <cstdio>

float interpolateFlux(const SpectrumPoint* points, float wavelength, int count) {
  if (count <= 0) return 0.0f;
  if (count == 1) return points[0].flux;
  // The first point from index 1 on above the wavelength, else the last point: a binary search,
  // the wavelengths being ascending.
  const SpectrumPoint* above =
      std::upper_bound(points + 1, points + count - 1, wavelength,
                       [](float x, const SpectrumPoint& p) { return x < p.wavelength; });
  const SpectrumPoint& left = above[-1];
  const SpectrumPoint& right = above[0];
  const float dx = static_cast<float>(static_cast<double>(right.wavelength) - left.wavelength);
  if (dx == 0.0f) return wavelength < left.wavelength ? left.flux : right.flux;
  const float dy = static_cast<float>(static_cast<double>(right.flux) - left.flux);
  return static_cast<float>(left.flux + static_cast<double>(dy) / dx *
                                            (static_cast<double>(wavelength) - left.wavelength));
}

void makeDifference(Workspace& ws) {
  const int grid = ws.slots[0].pointCount <= ws.slots[1].pointCount ? 0 : 1;
  const SpectrumSlot& g = ws.slots[grid];
  const SpectrumSlot& o = ws.slots[1 - grid];
  SpectrumSlot& d = ws.slots[kDifferenceSlot];
  const int n = g.pointCount;
  const double lift = ws.stackOffset;
  for (int i = 0; i < n; ++i) {
    const float x = g.plotPoints[i].wavelength;
    const float other = interpolateFlux(o.plotPoints, x, o.pointCount);
    d.plotPoints[i].wavelength = x;
    d.sourcePoints[i].wavelength = x;
    // With a lift of 0.5, a grid file flux of 1.2 and another flux of 0.9, the result is 0.8.
    const float difference = static_cast<float>(lift + g.sourcePoints[i].flux - other);
    d.sourcePoints[i].flux = difference;
    d.plotPoints[i].flux = difference;
    // Copies the whole point, so both its fields must be set by now.
    d.ownPoints[i] = d.plotPoints[i];
  }
  d.loaded = 1;
  d.pointCount = n;
  d.stackRaise = 0.0;  // displayed as formed, not restacked
  // Counted afresh because the difference slot may already have been loaded; adding one would then
  // count it twice.
  ws.loadedCount = 0;
  for (const SpectrumSlot& slot : ws.slots) ws.loadedCount += slot.loaded != 0;
  std::snprintf(d.label, sizeof d.label, "%s", "delta");
}
