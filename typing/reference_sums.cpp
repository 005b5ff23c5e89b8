#include "typing/reference_sums.h"

#include <algorithm>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#define KORVA_LANE_SUMS 1
#endif

namespace {

// The three sums one reference at a time: the compiler vectorises the loop, built also for wider
// vector units, the widest the processor has chosen when the program starts.
#if defined(KORVA_LANE_SUMS)
__attribute__((target_clones("default", "avx2")))
#endif
void sumEach(const std::vector<const float*>& references, const double* weight, const double* ws,
             std::vector<CrossSums>& out) {
  for (std::size_t k = 0; k < references.size(); ++k) {
    const float* row = references[k];
    double wr = 0.0, wrr = 0.0, wrs = 0.0;
#pragma omp simd reduction(+ : wr, wrr, wrs)
    for (int i = 0; i < kTypingPixels; ++i) {
      const double r = static_cast<double>(row[i]) - 1.0;
      const double wTimesR = weight[i] * r;
      wr += wTimesR;
      wrr += wTimesR * r;
      wrs += ws[i] * r;
    }
    out[k] = {wr, wrr, wrs};
  }
}

#if defined(KORVA_LANE_SUMS)
constexpr int kBlock = 4;  // references summed in one pass over the spectrum
constexpr int kFetchAheadSamples = 400;  // stretches up to this long fetch the next block ahead

// The lanes of a register added pairwise: the same order for every reference.
[[gnu::always_inline]] inline double total(const double lanes[kSumLanes]) {
  return ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) +
         ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
}

// The three sums' lanes of four references at a time in AVX-512 instructions, so that each
// sample of the spectrum and weight is loaded once for four references. A block short of four
// is filled with its last reference summed into a spare, so that every reference is summed by
// the same instructions.
__attribute__((target("avx512f"))) void addBlocksAvx512(
    const SumWeights& in, const std::vector<const float*>& references, std::vector<LaneSums>& lanes,
    std::vector<CrossSums>& totals, const std::vector<std::size_t>& which, int from, int to) {
  const __m512d one = _mm512_set1_pd(1.0);
  const __mmask8 all = 0xff;  // the masked conversion: GCC 12 warns of the plain one's source
  LaneSums spare;
  CrossSums spareTotal;
  // A long stretch of one reference the processor fetches ahead by itself.
  const bool shortStretch = to - from <= kFetchAheadSamples;
  for (std::size_t first = 0; first < which.size(); first += kBlock) {
    const float* block[kBlock];
    LaneSums* into[kBlock];
    CrossSums* intoTotal[kBlock];
    for (std::size_t b = 0; b < kBlock; ++b) {
      const std::size_t k = which[std::min(first + b, which.size() - 1)];
      block[b] = references[k];
      into[b] = first + b < which.size() ? &lanes[k] : &spare;
      intoTotal[b] = first + b < which.size() ? &totals[k] : &spareTotal;
    }
    __m512d wr[kBlock], wrr[kBlock], wrs[kBlock];
    for (int b = 0; b < kBlock; ++b) {
      const bool fresh = from == 0;  // the sums start here, whatever the lanes held
      wr[b] = fresh ? _mm512_setzero_pd() : _mm512_loadu_pd(into[b]->wr);
      wrr[b] = fresh ? _mm512_setzero_pd() : _mm512_loadu_pd(into[b]->wrr);
      wrs[b] = fresh ? _mm512_setzero_pd() : _mm512_loadu_pd(into[b]->wrs);
    }
    // The next block's stretch is fetched while this one is summed: the references lie apart.
    const float* ahead[kBlock];
    for (std::size_t b = 0; b < kBlock; ++b)
      ahead[b] = references[which[std::min(first + kBlock + b, which.size() - 1)]];
    for (int i = from; i < to; i += kSumLanes) {
      const __m512d w = _mm512_loadu_pd(in.w.data() + i), s = _mm512_loadu_pd(in.ws.data() + i);
      if (shortStretch) {
#pragma GCC unroll 4
        for (int b = 0; b < kBlock; ++b)
          _mm_prefetch(reinterpret_cast<const char*>(ahead[b] + i), _MM_HINT_T0);
      }
#pragma GCC unroll 4
      for (int b = 0; b < kBlock; ++b) {
        const __m512d r =
            _mm512_sub_pd(_mm512_maskz_cvtps_pd(all, _mm256_loadu_ps(block[b] + i)), one);
        const __m512d wTimesR = _mm512_mul_pd(w, r);
        wr[b] = _mm512_add_pd(wr[b], wTimesR);
        wrr[b] = _mm512_fmadd_pd(wTimesR, r, wrr[b]);
        wrs[b] = _mm512_fmadd_pd(s, r, wrs[b]);
      }
    }
    for (int b = 0; b < kBlock; ++b) {
      _mm512_storeu_pd(into[b]->wr, wr[b]);
      _mm512_storeu_pd(into[b]->wrr, wrr[b]);
      _mm512_storeu_pd(into[b]->wrs, wrs[b]);
      *intoTotal[b] = {total(into[b]->wr), total(into[b]->wrr), total(into[b]->wrs)};
    }
  }
  _mm256_zeroupper();
}

// The lanes added up and the samples past the last whole lane added after them, built for the
// same instructions as the lanes (products and sums fused where the compiler fuses them).
__attribute__((target("avx512f"))) CrossSums finishAvx512(const SumWeights& in,
                                                          const float* reference,
                                                          const LaneSums& lanes) {
  CrossSums sums{total(lanes.wr), total(lanes.wrr), total(lanes.wrs)};
  const double* weight = in.w.data();
  const double* ws = in.ws.data();
  for (int i = kLaneSamples; i < kTypingPixels; ++i) {
    const double r = static_cast<double>(reference[i]) - 1.0;
    sums.wr += weight[i] * r;
    sums.wrr += weight[i] * r * r;
    sums.wrs += ws[i] * r;
  }
  return sums;
}
#endif

}  // namespace

SumWeights sumWeights(const float* spectrum, const float* weight) {
  SumWeights in{std::vector<double>(kTypingPixels), std::vector<double>(kTypingPixels)};
  for (int i = 0; i < kTypingPixels; ++i) {
    in.w[i] = weight[i];
    in.ws[i] = in.w[i] * (static_cast<double>(spectrum[i]) - 1.0);
  }
  return in;
}

bool laneSumsAvailable() {
#if defined(KORVA_LANE_SUMS)
  static const bool avx512 = __builtin_cpu_supports("avx512f");
  return avx512;
#else
  return false;
#endif
}

void addLaneSums(const SumWeights& in, const std::vector<const float*>& references,
                 std::vector<LaneSums>& lanes, std::vector<CrossSums>& totals,
                 const std::vector<std::size_t>& which, int from, int to) {
#if defined(KORVA_LANE_SUMS)
  if (!which.empty() && from < to) addBlocksAvx512(in, references, lanes, totals, which, from, to);
#else
  (void)in, (void)references, (void)lanes, (void)totals, (void)which, (void)from, (void)to;
#endif
}

CrossSums finishedSums(const SumWeights& in, const float* reference, const LaneSums& lanes) {
#if defined(KORVA_LANE_SUMS)
  return finishAvx512(in, reference, lanes);
#else
  (void)in, (void)reference, (void)lanes;
  return {0.0, 0.0, 0.0};
#endif
}

std::vector<CrossSums> crossSums(const std::vector<const float*>& references, const float* spectrum,
                                 const float* weight) {
  if (references.empty()) return {};
  return crossSums(references, sumWeights(spectrum, weight));
}

std::vector<CrossSums> crossSums(const std::vector<const float*>& references,
                                 const SumWeights& in) {
  std::vector<CrossSums> out(references.size());
  if (laneSumsAvailable()) {
    std::vector<LaneSums> lanes(references.size());
    std::vector<std::size_t> all(references.size());
    for (std::size_t k = 0; k < all.size(); ++k) all[k] = k;
    addLaneSums(in, references, lanes, out, all, 0, kLaneSamples);
    for (std::size_t k = 0; k < references.size(); ++k)
      out[k] = finishedSums(in, references[k], lanes[k]);
    return out;
  }
  sumEach(references, in.w.data(), in.ws.data(), out);
  return out;
}
