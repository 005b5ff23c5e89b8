#include "classify/lag_sums.h"

#include <algorithm>
#include <cstring>

namespace {

// Sixteen lags side by side: one AVX-512 register, two AVX or four SSE2 registers.
using LagLanes = float __attribute__((vector_size(64)));
constexpr int kLanes = 16;
// Three vectors cover the 41 lags: -20 .. -5, -4 .. +11 and +5 .. +20. The last overlaps the
// middle one, which costs seven lanes twice over but reads no standard sample past lag +20.
constexpr int kVectorFirstLag[] = {-kMaxLag, -kMaxLag + kLanes, kMaxLag - kLanes + 1};
constexpr int kVectorCount = 3;

// The difference sums begin where the search sums first have every lag's partner.
static_assert(kSkippedDifferenceSamples == kMaxLag);

}  // namespace

// For each k the sums of all lags advance together: every lag still gets its terms in k
// ascending, so vectorising across lags changes no bit of any sum. From k = 20 on, each term
// goes into both of its lag's sums, so the difference costs one more add, not a second pass.
__attribute__((target_clones("avx512f", "avx", "default"))) void accumulateLagSums(
    const float* program, const float* standard, int n, LagSums& sums) {
  sums = {};
  // The first 20 program samples have no partner before the standard's first sample for the
  // more negative lags.
  const int head = std::min(n, kMaxLag);
  for (int k = 0; k < head; ++k) {
    for (int lag = -k; lag <= kMaxLag; ++lag) {
      const float difference = program[k] - standard[k + lag];
      sums.search[lag + kMaxLag] += difference * difference;
    }
  }
  LagLanes search[kVectorCount];
  LagLanes difference[kVectorCount] = {};
  for (int v = 0; v < kVectorCount; ++v) {
    std::memcpy(&search[v], sums.search + kVectorFirstLag[v] + kMaxLag, sizeof search[v]);
  }
  for (int k = head; k < n; ++k) {
    const float sample = program[k];
    // Unrolled, the sums stay in registers for the whole loop over k.
#pragma GCC unroll 3
    for (int v = 0; v < kVectorCount; ++v) {
      LagLanes partner;
      std::memcpy(&partner, standard + k + kVectorFirstLag[v], sizeof partner);
      const LagLanes d = sample - partner;
      const LagLanes term = d * d;
      search[v] += term;
      difference[v] += term;
    }
  }
  // The overlapping lanes hold the same figures, so the order of the copies does not matter.
  for (int v = 0; v < kVectorCount; ++v) {
    std::memcpy(sums.search + kVectorFirstLag[v] + kMaxLag, &search[v], sizeof search[v]);
    std::memcpy(sums.difference + kVectorFirstLag[v] + kMaxLag, &difference[v],
                sizeof difference[v]);
  }
}
