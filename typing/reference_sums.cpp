#include "typing/reference_sums.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#endif

#include "typing/log_grid.h"

namespace {

// Eight doubles, and the eight floats they are loaded from: one step of the sums.
typedef double Doubles __attribute__((vector_size(64)));
typedef float Floats __attribute__((vector_size(32)));

constexpr int kLanes = 8;  // partial sums per reference, added in a fixed order at the end
constexpr int kBlock = 4;  // references summed in one pass over the spectrum
constexpr int kWhole = kTypingPixels - kTypingPixels % kLanes;  // samples summed in lanes

// The lanes added pairwise: the same order for every reference.
[[gnu::always_inline]] inline double total(const Doubles& lanes) {
  return ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) +
         ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
}

// The block of kBlock references from references[first]; past the end the last one stands in,
// so every reference is summed by the same instructions (the stand-ins' sums are dropped).
[[gnu::always_inline]] inline void blockOf(const std::vector<const float*>& references, std::size_t first,
             const float* block[kBlock]) {
  for (int b = 0; b < kBlock; ++b) block[b] = references[std::min(first + b, references.size() - 1)];
}

// Into out[first + b], the lanes' totals and the samples past them, for the real references of
// the block.
[[gnu::always_inline]] inline void finish(const Doubles wr[kBlock], const Doubles wrr[kBlock], const Doubles wrs[kBlock],
            const float* const block[kBlock], const double* weight, const double* ws,
            std::size_t first, std::vector<CrossSums>& out) {
  for (std::size_t b = 0; b < kBlock && first + b < out.size(); ++b) {
    CrossSums tail{0.0, 0.0, 0.0};
    for (int i = kWhole; i < kTypingPixels; ++i) {
      const double r = static_cast<double>(block[b][i]) - 1.0;
      tail.wr += weight[i] * r;
      tail.wrr += weight[i] * r * r;
      tail.wrs += ws[i] * r;
    }
    out[first + b] = {total(wr[b]) + tail.wr, total(wrr[b]) + tail.wrr, total(wrs[b]) + tail.wrs};
  }
}

// The kernel of every distance, over `weight` and ws = weight (s - 1) in double. Built also for
// wider vector units, the widest the processor has is chosen when the program starts.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("default", "avx2")))
#endif
void sumBlocks(const std::vector<const float*>& references, const double* weight,
               const double* ws, std::vector<CrossSums>& out) {
  for (std::size_t first = 0; first < references.size(); first += kBlock) {
    const float* block[kBlock];
    blockOf(references, first, block);
    Doubles wr[kBlock] = {}, wrr[kBlock] = {}, wrs[kBlock] = {};
    for (int i = 0; i < kWhole; i += kLanes) {
      Doubles w, s;
      std::memcpy(&w, weight + i, sizeof w);
      std::memcpy(&s, ws + i, sizeof s);
#pragma GCC unroll 4
      for (int b = 0; b < kBlock; ++b) {
        Floats loaded;
        std::memcpy(&loaded, block[b] + i, sizeof loaded);
        const Doubles r = __builtin_convertvector(loaded, Doubles) - 1.0;
        const Doubles wTimesR = w * r;
        wr[b] += wTimesR;
        wrr[b] += wTimesR * r;
        wrs[b] += s * r;
      }
    }
    finish(wr, wrr, wrs, block, weight, ws, first, out);
  }
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// sumBlocks in AVX-512 instructions, the same sums in the same order: GCC makes three
// instructions of the portable form's float to double conversion, which bounds the kernel.
__attribute__((target("avx512f"))) void sumBlocksAvx512(const std::vector<const float*>& references,
                                                        const double* weight, const double* ws,
                                                        std::vector<CrossSums>& out) {
  const __m512d one = _mm512_set1_pd(1.0);
  const __mmask8 all = 0xff;  // the masked conversion: GCC 12 warns of the plain one's source
  for (std::size_t first = 0; first < references.size(); first += kBlock) {
    const float* block[kBlock];
    blockOf(references, first, block);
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
    Doubles lanesWr[kBlock], lanesWrr[kBlock], lanesWrs[kBlock];
    std::memcpy(lanesWr, wr, sizeof lanesWr);
    std::memcpy(lanesWrr, wrr, sizeof lanesWrr);
    std::memcpy(lanesWrs, wrs, sizeof lanesWrs);
    finish(lanesWr, lanesWrr, lanesWrs, block, weight, ws, first, out);
  }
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
  sumBlocks(references, w.data(), ws.data(), out);
  return out;
}
