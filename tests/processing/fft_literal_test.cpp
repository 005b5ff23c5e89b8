// The transforms and the smoothing bit for bit against their loops written out plainly: arrays
// counted from 1, the bit reversal by its counting loop, each stage's twiddle factor advanced
// after every butterfly column, every trigonometric quantity and every butterfly in float.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "processing/fft.h"
#include "processing/fft_smooth.h"

namespace {

// d[1 .. 2n] is data[0 .. 2n - 1].
void literalComplexFft(float* data, int nn, int sign) {
  // Shifting the base by one lets the indices below run from 1, so real parts sit at odd indices
  // and imaginary parts at even ones.
  float* d = data - 1;
  const int n = 2 * nn;
  int j = 1;
  for (int i = 1; i < n; i += 2) {
    // Each pair is swapped only when its partner lies ahead; without the test the second visit
    // would undo the swap.
    if (j > i) {
      std::swap(d[j], d[i]);
      std::swap(d[j + 1], d[i + 1]);
    }
    // Adds one to a counter whose bits run from the top down. With nn = 4, j goes 1, 5, 3, 7 as i
    // goes 1, 3, 5, 7, so only the second and third complex values change places.
    int k = nn;
    while (k >= 2 && j > k) {
      j -= k;
      k /= 2;
    }
    j += k;
  }
  int mmax = 2;
  while (n > mmax) {
    const int istep = 2 * mmax;
    const float theta = static_cast<float>(6.28318530717959 / (sign * mmax));
    // wpr is cos(theta) - 1 by the half-angle formula, which keeps its precision when theta is
    // small and the cosine is close to 1.
    const float wtemp = std::sin(0.5f * theta);
    const float wpr = -2.0f * wtemp * wtemp;
    const float wpi = std::sin(theta);
    float wr = 1.0f;
    float wi = 0.0f;
    for (int q = 1; q < mmax; q += 2) {
      for (int i = q; i <= n; i += istep) {
        const int jj = i + mmax;
        // Float addition is not associative, so regrouping these terms could change the last bits
        // and fail the comparison.
        const float tr = wr * d[jj] - wi * d[jj + 1];
        const float ti = wr * d[jj + 1] + wi * d[jj];
        d[jj] = d[i] - tr;
        d[jj + 1] = d[i + 1] - ti;
        d[i] += tr;
        d[i + 1] += ti;
      }
      // The update of wi needs wr from before this step.
      const float oldWr = wr;
      wr = oldWr * wpr - wi * wpi + oldWr;
      wi = wi * wpr + oldWr * wpi + wi;
    }
    mmax = istep;
  }
}

// Here n counts complex pairs, so data holds 2n real values. Forward, the half-length complex
// transform runs first and its bins are then separated; backward, the bins are recombined first.
// Neither direction scales, so a round trip multiplies the data by n.
void literalRealFft(float* data, int n, int sign) {
  float* d = data - 1;
  const float c1 = 0.5f;
  float c2 = 0.0f;
  float theta = static_cast<float>(3.141592653589793 / n);
  if (sign == 1) {
    c2 = -0.5f;
    literalComplexFft(data, n, 1);
  } else {
    c2 = 0.5f;
    theta = -theta;
  }
  const float wtemp = std::sin(0.5f * theta);
  const float wpr = -2.0f * wtemp * wtemp;
  const float wpi = std::sin(theta);
  float wr = 1.0f + wpr;
  float wi = wpi;
  // Bin i is handled together with its mirror: for n = 4, i = 2 joins d[3], d[4] with d[7], d[8].
  // The middle bin, d[5] and d[6], is its own mirror and needs no change.
  for (int i = 2; i <= n / 2; ++i) {
    const int i1 = 2 * i - 1;
    const int i2 = i1 + 1;
    const int i3 = 2 * n + 3 - i2;
    const int i4 = i3 + 1;
    const float h1r = c1 * (d[i1] + d[i3]);
    const float h1i = c1 * (d[i2] - d[i4]);
    const float h2r = -c2 * (d[i2] + d[i4]);
    const float h2i = c2 * (d[i1] - d[i3]);
    d[i1] = h1r + wr * h2r - wi * h2i;
    d[i2] = h1i + wr * h2i + wi * h2r;
    d[i3] = h1r - wr * h2r + wi * h2i;
    d[i4] = -h1i + wr * h2i + wi * h2r;
    const float oldWr = wr;
    wr = oldWr * wpr - wi * wpi + oldWr;
    wi = wi * wpr + oldWr * wpi + wi;
  }
  // The zero and highest frequencies are both purely real, so they share the first pair: d[1]
  // holds the former, d[2] the latter.
  if (sign == 1) {
    const float first = d[1];
    d[1] = first + d[2];
    d[2] = first - d[2];
  } else {
    const float first = d[1];
    d[1] = c1 * (first + d[2]);
    d[2] = c1 * (first - d[2]);
    literalComplexFft(data, n, -1);
  }
}

// Spectral arithmetic in double, rounded to float when stored.
void literalFftSmooth(float* data, int n, float w) {
  float* y = data - 1;
  int m = 2;
  while (m < n + static_cast<int>(2.0 * w + 0.5)) m *= 2;
  // The quotient is rounded to float before squaring, and that rounding reaches every taper
  // factor.
  const float quotient = static_cast<float>(static_cast<double>(w) / m);
  const float cnst = quotient * quotient;
  // Both end values are saved first because detrending overwrites them, and the last loop needs
  // them to restore the line.
  const float y1 = y[1];
  const float yn = y[n];
  // Needs n of at least 2, otherwise this divides by zero.
  const float r = static_cast<float>(1.0 / (n - 1));
  for (int j = 1; j <= n; ++j) {
    y[j] = static_cast<float>(
        y[j] - r * (static_cast<double>(y1) * (n - j) + static_cast<double>(yn) * (j - 1)));
  }
  for (int j = n + 1; j <= m; ++j) y[j] = 0.0f;
  const int half = m / 2;
  literalRealFft(data, half, 1);
  y[1] = static_cast<float>(static_cast<double>(y[1]) / half);
  float fac = 1.0f;
  for (int j = 1; j < half; ++j) {
    const int k = 2 * j + 1;
    // The taper falls as j grows, so once it has been clipped to 0 all higher frequencies are
    // cleared without computing it again. Dividing by half here makes up for the unscaled round
    // trip.
    if (fac != 0.0f) {
      fac = static_cast<float>((1.0 - static_cast<double>(cnst) * j * j) / half);
      if (fac < 0.0f) fac = 0.0f;
      y[k] = static_cast<float>(static_cast<double>(y[k]) * fac);
      y[k + 1] = static_cast<float>(static_cast<double>(y[k + 1]) * fac);
    } else {
      y[k] = 0.0f;
      y[k + 1] = 0.0f;
    }
  }
  // The highest frequency, j = m / 2, sits in y[2], outside the loop. Its taper is 1 - w * w / 4:
  // 0.75 at width 1, and 0 from width 2 upwards.
  const double highest = (1.0 - 0.25 * static_cast<double>(w) * w) / half;
  y[2] = static_cast<float>(y[2] * (highest > 0.0 ? highest : 0.0));
  literalRealFft(data, half, -1);
  for (int j = 1; j <= n; ++j) {
    y[j] = static_cast<float>(
        y[j] + r * (static_cast<double>(y1) * (n - j) + static_cast<double>(yn) * (j - 1)));
  }
}

std::vector<float> noisy(int length, unsigned seed) {
  std::vector<float> values(static_cast<std::size_t>(length));
  unsigned state = seed;
  for (int j = 0; j < length; ++j) {
    // Unsigned overflow wraps, so a seed gives the same series on each run.
    state = state * 1664525u + 1013904223u;
    values[j] = static_cast<float>(1.0 + 0.2 * std::sin(j * 0.013) +
                                   0.05 * (static_cast<double>(state >> 8) / 16777216.0 - 0.5));
  }
  return values;
}

// Same bits, so that a signed zero or a nan counts as it is stored.
void expectSameBits(const std::vector<float>& got, const std::vector<float>& want, int length,
                    const char* what, int count) {
  for (int p = 0; p < length; ++p) {
    // A mismatch ends only this helper, so the calling test still goes on to its next case.
    ASSERT_EQ(std::memcmp(&got[p], &want[p], sizeof(float)), 0)
        << what << " " << count << " at " << p << ": " << got[p] << " against " << want[p];
  }
}

TEST(FftAsWritten, TransformsGiveTheSameBitsForEveryCountAndSign) {
  // Counts double because the bit reversal and the stages work only for powers of two.
  for (int count = 1; count <= kMaxFftCount; count *= 2) {
    for (int sign : {1, -1}) {
      std::vector<float> ours = noisy(2 * count, 17u + static_cast<unsigned>(count));
      std::vector<float> literal = ours;
      complexFft(ours.data(), count, sign);
      literalComplexFft(literal.data(), count, sign);
      expectSameBits(ours, literal, 2 * count, sign == 1 ? "complex +1" : "complex -1", count);

      ours = noisy(2 * count, 29u + static_cast<unsigned>(count));
      literal = ours;
      realFft(ours.data(), count, sign);
      literalRealFft(literal.data(), count, sign);
      expectSameBits(ours, literal, 2 * count, sign == 1 ? "real +1" : "real -1", count);
    }
  }
}

// Counts and widths at and around the powers of two, up to the full slot at the largest padding
// the work area holds, and widths below 2, where the highest frequency is kept in part.
TEST(FftAsWritten, SmoothingGivesTheSameBits) {
  const struct {
    int count;
    float width;
  } cases[] = {{2, 2.0f},       {3, 2.0f},    {17, 3.0f},    {1000, 2.0f},   {1020, 2.0f},
               {1021, 2.0f},    {4000, 8.0f}, {16000, 8.0f}, {16000, 25.0f}, {16000, 192.0f},
               {16000, 193.0f}, {9000, 1.0f}, {300, 0.5f}};
  for (const auto& c : cases) {
    std::vector<float> ours = noisy(c.count, 41u + static_cast<unsigned>(c.count));
    // The nonzero filler shows up in the result if the padding is not cleared before the
    // transform.
    ours.resize(kSmoothAreaSize, 123.0f);
    std::vector<float> literal = ours;
    fftSmooth(ours.data(), c.count, c.width);
    literalFftSmooth(literal.data(), c.count, c.width);
    // Only the first count values are compared; the rest of the area is scratch.
    expectSameBits(ours, literal, c.count, "smooth", c.count);
  }
}

}  // namespace
