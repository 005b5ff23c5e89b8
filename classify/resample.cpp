#include "classify/resample.h"

#include <algorithm>
#include <cassert>

namespace {

// The flux at m along the pair x[j - 1], x[j]; a pair of equal wavelengths has no slope and
// gives the flux of x[j].
float interpolate(const float* x, const float* y, int j, double m) {
  const double x0 = x[j - 1];
  const double x1 = x[j];
  if (x1 == x0) return y[j];
  const double y0 = y[j - 1];
  return static_cast<float>(y0 + (m - x0) * (static_cast<double>(y[j]) - y0) / (x1 - x0));
}

}  // namespace

GridCoverage resampleToGrid(const float* x, const float* y, int n, GridSamples& samples,
                            float start, float end, float step) {
  assert(n >= 2 && "resampling needs a bracket");
  assert(step > 0.0f && "grid step");
  int gridCount = 0;
  for (double g = start; g <= end; g += step) ++gridCount;

  // The first grid point that lies beyond the first wavelength, unless the grid starts before it.
  int first = 0;
  if (!(start > x[0])) {
    while (first <= gridCount && static_cast<double>(start) + first * static_cast<double>(step) <=
                                     static_cast<double>(x[0])) {
      ++first;
    }
  }

  float trimmedEnd = end;
  while (gridCount >= 0 && trimmedEnd > x[n - 1]) {
    trimmedEnd = trimmedEnd - step;
    --gridCount;
  }

  const int last = std::min(gridCount, kGridSampleCapacity - 1);
  float* const out = samples.value;
  if (first > last) {
    std::fill(out, out + kGridSampleCapacity, 0.0f);
    return {gridCount, first, -1};
  }

  int bracket = 1;
  double m = static_cast<double>(start) + first * static_cast<double>(step);
  for (int k = first; k <= last; ++k, m += step) {
    for (int j = bracket; j < n; ++j) {
      // Pairs wholly below the grid start hold no grid point; one that ends exactly on it is
      // the bracket of the start itself.
      if (start > x[j - 1] && start > x[j]) continue;
      if (x[j - 1] < m && m <= x[j]) {
        bracket = j;
        break;
      }
    }
    out[k] = interpolate(x, y, bracket, m);
  }
  std::fill(out, out + first, out[first]);
  std::fill(out + last + 1, out + kGridSampleCapacity, out[last]);
  return {gridCount, first, last};
}
