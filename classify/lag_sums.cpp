#include "classify/lag_sums.h"

#include <algorithm>
#include <cstring>

namespace {

// Eight lags side by side: one AVX register, or two SSE2 registers on a processor without AVX.
using LagLanes = float __attribute__((vector_size(32)));
constexpr int kLanes = 8;
// Lags -20 .. +19 run in vectors; lag +20, the 41st, runs beside them in a scalar.
constexpr int kVectorCount = (kLagCount - 1) / kLanes;

}  // namespace

// For each k the sums of all lags advance together: every lag still gets its terms in k
// ascending, so vectorising across lags changes no bit of any sum.
__attribute__((target_clones("avx", "default"))) void accumulateLagSums(const float* program,
                                                                        const float* standard,
                                                                        int n, float* sums) {
  std::fill(sums, sums + kLagCount, 0.0f);
  // The first 20 program samples have no partner before the standard's first sample for the
  // more negative lags.
  const int head = std::min(n, kMaxLag);
  for (int k = 0; k < head; ++k) {
    for (int lag = -k; lag <= kMaxLag; ++lag) {
      const float difference = program[k] - standard[k + lag];
      sums[lag + kMaxLag] += difference * difference;
    }
  }
  LagLanes vectorSums[kVectorCount];
  std::memcpy(vectorSums, sums, sizeof vectorSums);
  float lastSum = sums[kLagCount - 1];
  for (int k = head; k < n; ++k) {
    const float sample = program[k];
    const float* partners = standard + k - kMaxLag;
    // Unrolled, the sums stay in registers for the whole loop over k.
#pragma GCC unroll 8
    for (int v = 0; v < kVectorCount; ++v) {
      LagLanes partner;
      std::memcpy(&partner, partners + v * kLanes, sizeof partner);
      const LagLanes difference = sample - partner;
      vectorSums[v] += difference * difference;
    }
    const float difference = sample - standard[k + kMaxLag];
    lastSum += difference * difference;
  }
  std::memcpy(sums, vectorSums, sizeof vectorSums);
  sums[kLagCount - 1] = lastSum;
}
