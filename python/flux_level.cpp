#include "python/flux_level.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The median of the first n grid samples.
double medianGridFlux(const GridSamples& samples, int n) {
  std::vector<double> values(samples.value, samples.value + n);
  const auto middle = values.begin() + n / 2;
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

}  // namespace

FluxLevel programFluxLevel(const GridSamples& program, int n, const PreparedList& list) {
  const double level = medianGridFlux(program, n);
  double nearest = std::numeric_limits<double>::quiet_NaN();
  for (const auto& standard : list.standards) {
    if (standard->outcome.status != StandardStatus::Compared) continue;
    const double ratio = level / medianGridFlux(standard->samples, n);
    // The distance of a ratio from 1 by its logarithm; NaN (0 / 0) never replaces a ratio.
    if (std::isnan(nearest) || std::fabs(std::log(ratio)) < std::fabs(std::log(nearest))) {
      nearest = ratio;
    }
  }
  const bool within = std::isnan(nearest) || (nearest <= kComparableLevelFactor &&
                                              nearest >= 1.0 / kComparableLevelFactor);
  return {nearest, within};
}
