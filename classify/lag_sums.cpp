#include "classify/lag_sums.h"

#include <algorithm>
#include <cstring>

namespace {

// The difference sums begin where the search sums first have every lag's partner.
static_assert(kSkippedDifferenceSamples == kMaxLag);

// A vector of 16, 8 or 4 lags side by side. Spelled out for each width: a vector attribute on a
// type that depends on a template parameter is dropped.
template <int Lanes>
struct LagVector;
template <>
struct LagVector<16> {
  using type = float __attribute__((vector_size(64)));
};
template <>
struct LagVector<8> {
  using type = float __attribute__((vector_size(32)));
};
template <>
struct LagVector<4> {
  using type = float __attribute__((vector_size(16)));
};

// The sums with `Lanes` lags side by side in each vector. The vectors cover the 41 lags
// from -20 up; the last one ends at +20 and so overlaps the one before, which costs a few lanes
// twice over but reads no standard sample past lag +20.
template <int Lanes, bool WithDifference>
[[gnu::always_inline]] inline void accumulateInLanes(const float* program, const float* standard,
                                                     int n, LagSums& sums) {
  using LagLanes = typename LagVector<Lanes>::type;
  constexpr int kVectorCount = (kLagCount + Lanes - 1) / Lanes;
  constexpr auto firstLag = [](int v) {
    return std::min(-kMaxLag + v * Lanes, kMaxLag + 1 - Lanes);
  };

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
    std::memcpy(&search[v], sums.search + firstLag(v) + kMaxLag, sizeof search[v]);
  }
  for (int k = head; k < n; ++k) {
    const float sample = program[k];
    // Unrolled, the sums stay in registers for the whole loop over k.
#pragma GCC unroll 16
    for (int v = 0; v < kVectorCount; ++v) {
      LagLanes partner;
      std::memcpy(&partner, standard + k + firstLag(v), sizeof partner);
      const LagLanes d = sample - partner;
      const LagLanes term = d * d;
      search[v] += term;
      if constexpr (WithDifference) difference[v] += term;
    }
  }
  // The overlapping lanes hold the same figures, so the order of the copies does not matter.
  for (int v = 0; v < kVectorCount; ++v) {
    std::memcpy(sums.search + firstLag(v) + kMaxLag, &search[v], sizeof search[v]);
    std::memcpy(sums.difference + firstLag(v) + kMaxLag, &difference[v], sizeof difference[v]);
  }
  sums.hasDifference = WithDifference;
}

// Each vector width compiled for the instructions that carry it whole; wider generic vectors on
// narrower units are lowered lane by lane through memory. On 16 lanes the difference sums cost
// less than a second pass at one lag; on 8 or 4 their extra adds cost more, so there the
// difference is left to the caller.
[[gnu::target("avx512f")]] void accumulateAvx512(const float* program, const float* standard, int n,
                                                 LagSums& sums) {
  accumulateInLanes<16, true>(program, standard, n, sums);
}

[[gnu::target("avx")]] void accumulateAvx(const float* program, const float* standard, int n,
                                          LagSums& sums) {
  accumulateInLanes<8, false>(program, standard, n, sums);
}

void accumulateSse2(const float* program, const float* standard, int n, LagSums& sums) {
  accumulateInLanes<4, false>(program, standard, n, sums);
}

using Accumulate = void (*)(const float*, const float*, int, LagSums&);

Accumulate widestAccumulate() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return accumulateAvx512;
  if (__builtin_cpu_supports("avx")) return accumulateAvx;
  return accumulateSse2;
}

}  // namespace

// For each k the sums of all lags advance together: every lag still gets its terms in k
// ascending, so vectorising across lags changes no bit of any sum. From k = 20 on, each term
// can go into both of its lag's sums, so the difference costs one more add, not a second pass.
void accumulateLagSums(const float* program, const float* standard, int n, LagSums& sums) {
  static const Accumulate accumulate = widestAccumulate();
  accumulate(program, standard, n, sums);
}

void accumulateLagSumsInLanes(int lanes, const float* program, const float* standard, int n,
                              LagSums& sums) {
  const Accumulate accumulate = lanes == 16  ? accumulateAvx512
                                : lanes == 8 ? accumulateAvx
                                             : accumulateSse2;
  accumulate(program, standard, n, sums);
}
