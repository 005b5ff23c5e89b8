#include "classify/lag_sums.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace {

// The difference sums begin where the search sums first have every lag's partner.
static_assert(kSkippedDifferenceSamples == kMaxLag);

// A vector of 8 or 4 lags side by side. Spelled out for each width: a vector attribute on a
// type that depends on a template parameter is dropped.
template <int Lanes>
struct LagVector;
template <>
struct LagVector<8> {
  using type = float __attribute__((vector_size(32)));
};
template <>
struct LagVector<4> {
  using type = float __attribute__((vector_size(16)));
};

// The search sums with `Lanes` lags side by side in each vector. The vectors cover the 41 lags
// from -20 up; the last one ends at +20 and so overlaps the one before, which costs a few lanes
// twice over but reads no standard sample past lag +20. On 8 or 4 lanes the difference sums'
// extra adds would cost more than a second pass at one lag, so the difference is left to the
// caller.
template <int Lanes>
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
    }
  }
  // The overlapping lanes hold the same figures, so the order of the copies does not matter.
  for (int v = 0; v < kVectorCount; ++v) {
    std::memcpy(sums.search + firstLag(v) + kMaxLag, &search[v], sizeof search[v]);
  }
  sums.hasDifference = false;
}

// sample - partner to the bit, taken as sample * one - partner (`one` all 1) on the multiplier
// units: the product is exact, so the one rounding is the subtraction's. Where both are NaN the
// multiplier keeps the product's, the sample's, as the subtraction does.
[[gnu::target("avx512f"), gnu::always_inline]] inline __m512 differenceOnMultiplier(
    __m512 sample, __m512 partner, __m512 one) {
  return _mm512_fmsub_ps(sample, one, partner);
}

// The 16-lane sums, written out for AVX-512, which adds two things to the generic loop:
// - the adds compete for two units while the multiplier units idle, so each difference is taken
//   there (differenceOnMultiplier);
// - the first 20 samples run on the vectors too, their lags without a partner masked off (the
//   masked loads read nothing before the standard's first sample).
// The sums themselves stay plain adds in k ascending.
[[gnu::target("avx512f")]] void accumulateAvx512(const float* program, const float* standard, int n,
                                                 LagSums& sums) {
  constexpr int kLanes = 16;
  constexpr int kVectorCount = (kLagCount + kLanes - 1) / kLanes;
  constexpr auto firstLag = [](int v) {
    return std::min(-kMaxLag + v * kLanes, kMaxLag + 1 - kLanes);
  };
  __m512 one = _mm512_set1_ps(1.0f);
  // Hidden from the compiler, which would otherwise fold the product back into a subtraction.
  asm("" : "+v"(one));

  __m512 search[kVectorCount];
  __m512 difference[kVectorCount];
  for (int v = 0; v < kVectorCount; ++v) {
    search[v] = _mm512_setzero_ps();
    difference[v] = _mm512_setzero_ps();
  }
  const int head = std::min(n, kMaxLag);
  for (int k = 0; k < head; ++k) {
    const __m512 sample = _mm512_set1_ps(program[k]);
    for (int v = 0; v < kVectorCount; ++v) {
      const int first = k + firstLag(v);  // the standard sample of the vector's first lane
      const __mmask16 partnered =
          first >= 0 ? __mmask16{0xffff} : static_cast<__mmask16>(0xffffu << -first);
      const __m512 partner = _mm512_maskz_loadu_ps(partnered, standard + first);
      const __m512 d = differenceOnMultiplier(sample, partner, one);
      search[v] = _mm512_mask_add_ps(search[v], partnered, search[v], _mm512_mul_ps(d, d));
    }
  }
  for (int k = head; k < n; ++k) {
    const __m512 sample = _mm512_set1_ps(program[k]);
#pragma GCC unroll 16
    for (int v = 0; v < kVectorCount; ++v) {
      const __m512 d =
          differenceOnMultiplier(sample, _mm512_loadu_ps(standard + k + firstLag(v)), one);
      const __m512 term = _mm512_mul_ps(d, d);
      search[v] = _mm512_add_ps(search[v], term);
      difference[v] = _mm512_add_ps(difference[v], term);
    }
  }
  // The overlapping lanes hold the same figures, so the order of the copies does not matter.
  for (int v = 0; v < kVectorCount; ++v) {
    _mm512_storeu_ps(sums.search + firstLag(v) + kMaxLag, search[v]);
    _mm512_storeu_ps(sums.difference + firstLag(v) + kMaxLag, difference[v]);
  }
  sums.hasDifference = true;
}

[[gnu::target("avx")]] void accumulateAvx(const float* program, const float* standard, int n,
                                          LagSums& sums) {
  accumulateInLanes<8>(program, standard, n, sums);
}

void accumulateSse2(const float* program, const float* standard, int n, LagSums& sums) {
  accumulateInLanes<4>(program, standard, n, sums);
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
