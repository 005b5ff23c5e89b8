#include "typing/reference_sums.h"

#include <algorithm>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#endif

#include "typing/log_grid.h"

namespace {

// The three sums one reference at a time: the compiler vectorises the loop, built also for wider
// vector units, the widest the processor has chosen when the program starts.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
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

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
constexpr int kLanes = 8;  // partial sums per reference, added in a fixed order at the end
constexpr int kBlock = 4;  // references summed in one pass over the spectrum
constexpr int kWhole = kTypingPixels - kTypingPixels % kLanes;  // samples summed in lanes

// The lanes of a register added pairwise: the same order for every reference.
[[gnu::always_inline]] inline double total(const double lanes[kLanes]) {
  return ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) +
         ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
}

// The three sums four references at a time in AVX-512 instructions, so that each sample of the
// spectrum and weight is loaded once for four references; a block past the end is filled with
// the last reference, so that every reference is summed by the same instructions.
__attribute__((target("avx512f"))) void sumBlocksAvx512(const std::vector<const float*>& references,
                                                        const double* weight, const double* ws,
                                                        std::vector<CrossSums>& out) {
  const __m512d one = _mm512_set1_pd(1.0);
  const __mmask8 all = 0xff;  // the masked conversion: GCC 12 warns of the plain one's source
  for (std::size_t first = 0; first < references.size(); first += kBlock) {
    const float* block[kBlock];
    for (int b = 0; b < kBlock; ++b)
      block[b] = references[std::min(first + b, references.size() - 1)];
    __m512d wr[kBlock], wrr[kBlock], wrs[kBlock];
    for (int b = 0; b < kBlock; ++b) wr[b] = wrr[b] = wrs[b] = _mm512_setzero_pd();
    for (int i = 0; i < kWhole; i += kLanes) {
      const __m512d w = _mm512_loadu_pd(weight + i), s = _mm512_loadu_pd(ws + i);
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
    for (std::size_t b = 0; b < kBlock && first + b < out.size(); ++b) {
      double lanes[3][kLanes];
      _mm512_storeu_pd(lanes[0], wr[b]);
      _mm512_storeu_pd(lanes[1], wrr[b]);
      _mm512_storeu_pd(lanes[2], wrs[b]);
      CrossSums sums{total(lanes[0]), total(lanes[1]), total(lanes[2])};
      for (int i = kWhole; i < kTypingPixels; ++i) {
        const double r = static_cast<double>(block[b][i]) - 1.0;
        sums.wr += weight[i] * r;
        sums.wrr += weight[i] * r * r;
        sums.wrs += ws[i] * r;
      }
      out[first + b] = sums;
    }
  }
  _mm256_zeroupper();
}
#endif

}  // namespace

std::vector<CrossSums> crossSums(const std::vector<const float*>& references,
                                 const float* spectrum, const float* weight) {
  std::vector<CrossSums> out(references.size());
  if (references.empty()) return out;
  std::vector<double> w(kTypingPixels), ws(kTypingPixels);
  for (int i = 0; i < kTypingPixels; ++i) {
    w[i] = weight[i];
    ws[i] = w[i] * (static_cast<double>(spectrum[i]) - 1.0);
  }
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
  static const bool avx512 = __builtin_cpu_supports("avx512f");
  if (avx512) {
    sumBlocksAvx512(references, w.data(), ws.data(), out);
    return out;
  }
#endif
  sumEach(references, w.data(), ws.data(), out);
  return out;
}
