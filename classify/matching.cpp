#include "classify/matching.h"

#include <cassert>
#include <cmath>
#include <limits>

#include "classify/lag_sums.h"

int findBestLag(const GridSamples& program, const GridSamples& standard, int n) {
  assert(n <= kGridSampleCapacity - kMaxLag && "lag search reads beyond the samples");
  float sums[kLagCount];
  accumulateLagSums(program.value, standard.value, n, sums);
  // The smallest sum, the first on equal sums. A sum below the limit is the one the limit
  // would have found; above it, the smallest is still the best alignment there is.
  int best = 0;
  float bestSum = std::numeric_limits<float>::infinity();
  for (int i = 0; i < kLagCount; ++i) {
    if (sums[i] < bestSum) {
      bestSum = sums[i];
      best = i - kMaxLag;
    }
  }
  return best;
}

float rmsDifference(const GridSamples& program, const GridSamples& standard, int n, int lag) {
  assert(lag >= -kMaxLag && lag <= kMaxLag && "lag in range");
  float sum = 0.0f;
  for (int k = kSkippedDifferenceSamples; k < n; ++k) {
    const float d = standard.value[k + lag] - program.value[k];
    sum += d * d;
  }
  if (n <= kSkippedDifferenceSamples) return 0.0f;
  return static_cast<float>(std::sqrt(static_cast<double>(sum) / n));
}
