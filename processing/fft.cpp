#include "processing/fft.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

// The rotation by theta that advances a twiddle factor, as (cos theta - 1, sin theta): the
// cosine is taken from the half-angle sine, which keeps it exact for small angles.
struct TwiddleStep {
  float cosMinusOne;
  float sine;
};

TwiddleStep twiddleStep(float theta) {
  const float halfSine = std::sin(0.5f * theta);
  return {-2.0f * halfSine * halfSine, std::sin(theta)};
}

// Turns (wr, wi) on by the step's angle.
void advance(float& wr, float& wi, TwiddleStep step) {
  const float oldWr = wr;
  wr = oldWr * step.cosMinusOne - wi * step.sine + oldWr;
  wi = wi * step.cosMinusOne + oldWr * step.sine + wi;
}

// The twiddle factors of every butterfly stage of one sign, as the recurrence gives them, made
// once per stage and kept: a stage of span mmax (in floats) needs mmax / 2 factors, and its
// factors do not depend on the length transformed. Each factor is kept as the pairs (wr, wr) and
// (-wi, wi), which give (tr, ti) of a pair (hr, hi) as (wr, wr) * (hr, hi) + (-wi, wi) * (hi, hr):
// the same products and sums as wr hr - wi hi and wr hi + wi hr, in a form that vectorises.
struct StageTwiddles {
  float cosPairs[kMaxFftCount * 2];  // stage mmax at offset mmax - 2, mmax floats
  float sinPairs[kMaxFftCount * 2];
  int largestSpan;  // spans 2 .. largestSpan made; 0

  // The factors of the stage of span mmax, made now if they were not yet.
  void make(int mmax, int sign) {
    for (int span = std::max(2, 2 * largestSpan); span <= mmax; span *= 2) {
      const TwiddleStep step = twiddleStep(static_cast<float>(6.28318530717959 / (sign * span)));
      float wr = 1.0f;
      float wi = 0.0f;
      for (int t = span - 2; t < 2 * span - 2; t += 2) {
        cosPairs[t] = wr;
        cosPairs[t + 1] = wr;
        sinPairs[t] = -wi;
        sinPairs[t + 1] = wi;
        advance(wr, wi, step);
      }
      largestSpan = span;
    }
  }
};

// One butterfly: the pair at high turned by the factor, subtracted from and added to the pair at
// low.
inline void butterfly(float* __restrict low, float* __restrict high, const float* cosPair,
                      const float* sinPair) {
  const float hr = high[0];
  const float hi = high[1];
  const float tr = cosPair[0] * hr + sinPair[0] * hi;
  const float ti = cosPair[1] * hi + sinPair[1] * hr;
  high[0] = low[0] - tr;
  high[1] = low[1] - ti;
  low[0] += tr;
  low[1] += ti;
}

StageTwiddles forwardTwiddles;
StageTwiddles inverseTwiddles;

// Each byte with the order of its bits turned round.
constexpr std::array<unsigned char, 256> kReversedBytes = [] {
  std::array<unsigned char, 256> table{};
  for (unsigned b = 0; b < 256; ++b) {
    unsigned r = 0;
    for (int k = 0; k < 8; ++k) r |= ((b >> k) & 1u) << (7 - k);
    table[b] = static_cast<unsigned char>(r);
  }
  return table;
}();

// For i below 2^bits (bits 1 .. 31), i with the order of its low `bits` bits turned round.
unsigned reverseBits(unsigned i, int bits) {
  const unsigned whole = (unsigned{kReversedBytes[i & 0xffu]} << 24) |
                         (unsigned{kReversedBytes[(i >> 8) & 0xffu]} << 16) |
                         (unsigned{kReversedBytes[(i >> 16) & 0xffu]} << 8) |
                         kReversedBytes[i >> 24];
  return whole >> (32 - bits);
}

// The pairs of the bit-reversal reordering for one count: each index q with its reversed index
// r above it, in the order of q. Fewer than count / 2 pairs change place; made once per count
// and kept, as smoothing asks for the same count again and again.
struct ReversalPairs {
  std::uint16_t low[kMaxFftCount / 2];
  std::uint16_t high[kMaxFftCount / 2];
  int pairCount;
  int count;  // the count they were made for; 0
};

const ReversalPairs& reversalPairs(int count) {
  static ReversalPairs pairs;
  if (pairs.count != count) {
    const int bits = std::countr_zero(static_cast<unsigned>(count));
    pairs.pairCount = 0;
    for (int q = 1; q < count; ++q) {
      const int r = static_cast<int>(reverseBits(static_cast<unsigned>(q), bits));
      if (r > q) {
        pairs.low[pairs.pairCount] = static_cast<std::uint16_t>(q);
        pairs.high[pairs.pairCount] = static_cast<std::uint16_t>(r);
        ++pairs.pairCount;
      }
    }
    pairs.count = count;
  }
  return pairs;
}

// The twiddle factors that separate the spectrum of the real series from the complex transform,
// for one count and sign, as the recurrence gives them; kept until another count is asked for.
struct SplitTwiddles {
  float wr[kMaxFftCount / 2];  // factor of i = 2 .. count / 2 at i - 2
  float wi[kMaxFftCount / 2];
  int count;  // the count they were made for; 0
};

const SplitTwiddles& splitTwiddles(int count, int sign, float theta) {
  static SplitTwiddles forward;
  static SplitTwiddles inverse;
  SplitTwiddles& twiddles = sign == 1 ? forward : inverse;
  if (twiddles.count != count) {
    const TwiddleStep step = twiddleStep(theta);
    float wr = 1.0f + step.cosMinusOne;
    float wi = step.sine;
    for (int i = 2; i <= count / 2; ++i) {
      twiddles.wr[i - 2] = wr;
      twiddles.wi[i - 2] = wi;
      advance(wr, wi, step);
    }
    twiddles.count = count;
  }
  return twiddles;
}

// The butterflies of one stage of span mmax over the whole series, block by block in memory
// order. Built for AVX too where the processor has it: wider vectors of the same products and
// sums, with no fused multiply-add, so every bit stays as the baseline build gives it.
__attribute__((target_clones("avx", "default"))) void butterflyStage(
    float* data, int length, int mmax, const float* __restrict cosPairs,
    const float* __restrict sinPairs) {
  for (int block = 0; block < length; block += 2 * mmax) {
    float* __restrict low = data + block;
    float* __restrict high = low + mmax;
    for (int t = 0; t < mmax; t += 2) butterfly(low + t, high + t, cosPairs + t, sinPairs + t);
  }
}

}  // namespace

void complexFft(float* data, int count, int sign) {
  assert(count > 0 && count <= kMaxFftCount && std::has_single_bit(static_cast<unsigned>(count)) &&
         "complexFft needs a power of two within kMaxFftCount");
  assert((sign == 1 || sign == -1) && "complexFft sign");
  const int length = 2 * count;

  // Bit-reversal reordering: each pair changes place with the pair at its reversed index.
  const ReversalPairs& reversal = reversalPairs(count);
  for (int p = 0; p < reversal.pairCount; ++p) {
    const int q = reversal.low[p];
    const int r = reversal.high[p];
    std::swap(data[2 * r], data[2 * q]);
    std::swap(data[2 * r + 1], data[2 * q + 1]);
  }

  // Butterflies of growing span, each stage block by block in memory order. The two narrowest
  // stages, whose blocks are too short for the loop below to pay, run together over blocks of
  // four values: the second uses only results of the first within its block.
  StageTwiddles& twiddles = sign == 1 ? forwardTwiddles : inverseTwiddles;
  int mmax = 2;
  if (length >= 8) {
    twiddles.make(4, sign);
    for (int block = 0; block < length; block += 8) {
      float* d = data + block;
      butterfly(d, d + 2, twiddles.cosPairs, twiddles.sinPairs);
      butterfly(d + 4, d + 6, twiddles.cosPairs, twiddles.sinPairs);
      butterfly(d, d + 4, twiddles.cosPairs + 2, twiddles.sinPairs + 2);
      butterfly(d + 2, d + 6, twiddles.cosPairs + 4, twiddles.sinPairs + 4);
    }
    mmax = 8;
  }
  for (; length > mmax; mmax *= 2) {
    twiddles.make(mmax, sign);
    butterflyStage(data, length, mmax, twiddles.cosPairs + mmax - 2, twiddles.sinPairs + mmax - 2);
  }
}

void realFft(float* data, int count, int sign) {
  assert(count > 0 && count <= kMaxFftCount && std::has_single_bit(static_cast<unsigned>(count)) &&
         "realFft needs a power of two within kMaxFftCount");
  assert((sign == 1 || sign == -1) && "realFft sign");
  constexpr float c1 = 0.5f;
  float theta = static_cast<float>(3.141592653589793 / count);
  float c2 = 0.5f;
  if (sign == 1) {
    c2 = -0.5f;
    complexFft(data, count, 1);
  } else {
    theta = -theta;
  }
  const SplitTwiddles& twiddles = splitTwiddles(count, sign, theta);
  // Frequencies i - 1 and count - i + 1 are separated from the complex transform together; i1 and
  // i3 are the offsets of their real parts.
  for (int i = 2; i <= count / 2; ++i) {
    const int i1 = 2 * i - 2;
    const int i2 = i1 + 1;
    const int i3 = 2 * count + 2 - 2 * i;
    const int i4 = i3 + 1;
    const float wr = twiddles.wr[i - 2];
    const float wi = twiddles.wi[i - 2];
    const float h1r = c1 * (data[i1] + data[i3]);
    const float h1i = c1 * (data[i2] - data[i4]);
    const float h2r = -c2 * (data[i2] + data[i4]);
    const float h2i = c2 * (data[i1] - data[i3]);
    data[i1] = h1r + wr * h2r - wi * h2i;
    data[i2] = h1i + wr * h2i + wi * h2r;
    data[i3] = h1r - wr * h2r + wi * h2i;
    data[i4] = -h1i + wr * h2i + wi * h2r;
  }
  const float first = data[0];
  if (sign == 1) {
    data[0] = first + data[1];
    data[1] = first - data[1];
  } else {
    data[0] = c1 * (first + data[1]);
    data[1] = c1 * (first - data[1]);
    complexFft(data, count, -1);
  }
}
