#include "processing/fft.h"

#include <bit>
#include <cassert>
#include <cmath>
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

}  // namespace

void complexFft(float* data, int count, int sign) {
  assert(count > 0 && std::has_single_bit(static_cast<unsigned>(count)) &&
         "complexFft needs a power of two");
  assert((sign == 1 || sign == -1) && "complexFft sign");
  const int length = 2 * count;

  // Bit-reversal reordering of the pairs; i and j are the offsets of the pairs' real parts.
  int j = 0;
  for (int i = 0; i < length; i += 2) {
    if (j > i) {
      std::swap(data[j], data[i]);
      std::swap(data[j + 1], data[i + 1]);
    }
    int k = count;
    while (k >= 2 && j >= k) {
      j -= k;
      k >>= 1;
    }
    j += k;
  }

  // Butterflies of growing span; the twiddle factor moves on once per offset within a span.
  for (int mmax = 2; length > mmax; mmax *= 2) {
    const int istep = 2 * mmax;
    const TwiddleStep step = twiddleStep(static_cast<float>(6.28318530717959 / (sign * mmax)));
    float wr = 1.0f;
    float wi = 0.0f;
    for (int q = 0; q < mmax; q += 2) {
      for (int i = q; i < length; i += istep) {
        const int jj = i + mmax;
        const float tr = wr * data[jj] - wi * data[jj + 1];
        const float ti = wr * data[jj + 1] + wi * data[jj];
        data[jj] = data[i] - tr;
        data[jj + 1] = data[i + 1] - ti;
        data[i] += tr;
        data[i + 1] += ti;
      }
      advance(wr, wi, step);
    }
  }
}

void realFft(float* data, int count, int sign) {
  assert(count > 0 && std::has_single_bit(static_cast<unsigned>(count)) &&
         "realFft needs a power of two");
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
  const TwiddleStep step = twiddleStep(theta);
  float wr = 1.0f + step.cosMinusOne;
  float wi = step.sine;
  // Frequencies i - 1 and count - i + 1 are separated from the complex transform together; i1 and
  // i3 are the offsets of their real parts.
  for (int i = 2; i <= count / 2; ++i) {
    const int i1 = 2 * i - 2;
    const int i2 = i1 + 1;
    const int i3 = 2 * count + 2 - 2 * i;
    const int i4 = i3 + 1;
    const float h1r = c1 * (data[i1] + data[i3]);
    const float h1i = c1 * (data[i2] - data[i4]);
    const float h2r = -c2 * (data[i2] + data[i4]);
    const float h2i = c2 * (data[i1] - data[i3]);
    data[i1] = h1r + wr * h2r - wi * h2i;
    data[i2] = h1i + wr * h2i + wi * h2r;
    data[i3] = h1r - wr * h2r + wi * h2i;
    data[i4] = -h1i + wr * h2i + wi * h2r;
    advance(wr, wi, step);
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
