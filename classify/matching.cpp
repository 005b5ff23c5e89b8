#include "classify/matching.h"

#include <cassert>
#include <cmath>
#include <limits>

#include "classify/lag_sums.h"

namespace {

// The smallest search sum, the first on equal sums. A sum below the limit is the one the limit
// would have found; above it, the smallest is still the best alignment there is.
int bestLagOf(const LagSums& sums) {
  int best = 0;
  float bestSum = std::numeric_limits<float>::infinity();
  for (int i = 0; i < kLagCount; ++i) {
    if (sums.search[i] < bestSum) {
      bestSum = sums.search[i];
      best = i - kMaxLag;
    }
  }
  return best;
}

// The difference from its sum of squares: divided by all n samples, in double, as float.
float rmsOfSum(float sum, int n) {
  if (n <= kSkippedDifferenceSamples) return 0.0f;
  return static_cast<float>(std::sqrt(static_cast<double>(sum) / n));
}

}  // namespace

int findBestLag(const GridSamples& program, const GridSamples& standard, int n) {
  return matchStandard(program, standard, n).lag;
}

float rmsDifference(const GridSamples& program, const GridSamples& standard, int n, int lag) {
  assert(lag >= -kMaxLag && lag <= kMaxLag && "lag in range");
  float sum = 0.0f;
  for (int k = kSkippedDifferenceSamples; k < n; ++k) {
    const float d = standard.value[k + lag] - program.value[k];
    sum += d * d;
  }
  return rmsOfSum(sum, n);
}

StandardMatch matchStandard(const GridSamples& program, const GridSamples& standard, int n) {
  assert(n <= kGridSampleCapacity - kMaxLag && "lag search reads beyond the samples");
  LagSums sums;
  accumulateLagSums(program.value, standard.value, n, sums);
  const int lag = bestLagOf(sums);
  if (!sums.hasDifference) return {lag, rmsDifference(program, standard, n, lag)};
  return {lag, rmsOfSum(sums.difference[lag + kMaxLag], n)};
}
