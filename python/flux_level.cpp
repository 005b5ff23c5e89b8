/*
 * Picks the standard level nearest to the program's median flux and judges whether their ratio is
 * close enough to 1.
 */
#include "python/flux_level.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

FluxLevel programFluxLevel(const GridSamples& program, int n, const PreparedList& list) {
  std::vector<double> values(program.value, program.value + n);
  const auto middle = values.begin() + n / 2;
  // Takes the upper median for even n: the third smallest of four.
  std::nth_element(values.begin(), middle, values.end());
  const double level = *middle;
  double nearest = std::numeric_limits<double>::quiet_NaN();
  for (const double standardLevel : list.levels) {
    const double ratio = level / standardLevel;
    // The distance of a ratio from 1 by its logarithm; NaN (not compared) never replaces one.
    if (std::isnan(nearest) || std::fabs(std::log(ratio)) < std::fabs(std::log(nearest))) {
      nearest = ratio;
    }
  }
  // With a factor of 3, ratios from 1/3 to 3 pass, and so does NaN.
  const bool within = std::isnan(nearest) || (nearest <= kComparableLevelFactor &&
                                              nearest >= 1.0 / kComparableLevelFactor);
  return {nearest, within};
}
