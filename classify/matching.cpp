#include "classify/matching.h"

#include <cassert>
#include <cmath>
#include <limits>

namespace {

constexpr int kLagCount = 2 * kMaxLag + 1;

}  // namespace

int findBestLag(const GridSamples& program, const GridSamples& standard, int n) {
  assert(n <= kGridSampleCapacity - kMaxLag && "lag search reads beyond the samples");
  const float* const p = program.value;
  const float* const s = standard.value;
  // Lag L is sums[L + kMaxLag]. Each sum adds its terms in the order of k, as a plain loop
  // would; the lags are independent, so the inner loop over them vectorises without changing
  // a single rounding.
  float sums[kLagCount] = {};
  int k = 0;
  for (; k < n && k < kMaxLag; ++k) {
    for (int lag = -k; lag <= kMaxLag; ++lag) {
      const float d = p[k] - s[k + lag];
      sums[lag + kMaxLag] += d * d;
    }
  }
  for (; k < n; ++k) {
    const float pk = p[k];
    const float* const window = s + k - kMaxLag;
    for (int i = 0; i < kLagCount; ++i) {
      const float d = pk - window[i];
      sums[i] += d * d;
    }
  }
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
