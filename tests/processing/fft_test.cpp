// The transforms against a direct discrete Fourier transform in double, on small series.
#include "processing/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

using Complex = std::complex<double>;

// A fixed series of values in [-1, 1): a linear congruential generator with a fixed seed.
std::vector<float> series(int length, unsigned seed) {
  std::vector<float> values(static_cast<std::size_t>(length));
  unsigned state = seed;
  for (float& v : values) {
    state = state * 1664525u + 1013904223u;
    v = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
  }
  return values;
}

// sum over p of z(p) e^(sign 2 pi i p k / N), for every k.
std::vector<Complex> directDft(const std::vector<Complex>& z, int sign) {
  const std::size_t n = z.size();
  std::vector<Complex> out(n);
  for (std::size_t k = 0; k < n; ++k) {
    for (std::size_t p = 0; p < n; ++p) {
      out[k] += z[p] * std::polar(1.0, sign * 2.0 * std::numbers::pi *
                                           static_cast<double>(p * k % n) / static_cast<double>(n));
    }
  }
  return out;
}

// Float rounding over log2 N stages of sums of up to N terms of size 1.
double tolerance(int count) {
  return 4e-7 * count * (1.0 + std::log2(count));
}

const int kCounts[] = {1, 2, 4, 8, 16, 64, 256};

TEST(ComplexFft, MatchesTheDirectTransformForBothSigns) {
  for (int count : kCounts) {
    for (int sign : {1, -1}) {
      std::vector<float> data = series(2 * count, 7u + static_cast<unsigned>(count));
      std::vector<Complex> z(static_cast<std::size_t>(count));
      for (int p = 0; p < count; ++p) z[p] = {data[2 * p], data[2 * p + 1]};
      const std::vector<Complex> expected = directDft(z, sign);
      complexFft(data.data(), count, sign);
      for (int k = 0; k < count; ++k) {
        EXPECT_NEAR(data[2 * k], expected[k].real(), tolerance(count)) << count << " " << sign;
        EXPECT_NEAR(data[2 * k + 1], expected[k].imag(), tolerance(count)) << count << " " << sign;
      }
    }
  }
}

TEST(ComplexFft, InverseOfForwardIsCountTimesTheSeries) {
  for (int count : kCounts) {
    const std::vector<float> original = series(2 * count, 3u);
    std::vector<float> data = original;
    complexFft(data.data(), count, 1);
    complexFft(data.data(), count, -1);
    for (int p = 0; p < 2 * count; ++p) {
      EXPECT_NEAR(data[p], count * original[p], 2 * tolerance(count)) << count << " " << p;
    }
  }
}

TEST(RealFft, ForwardGivesThePackedSpectrum) {
  for (int count : kCounts) {
    std::vector<float> data = series(2 * count, 11u + static_cast<unsigned>(count));
    std::vector<Complex> x(data.begin(), data.end());
    const std::vector<Complex> expected = directDft(x, 1);
    realFft(data.data(), count, 1);
    const double tol = 2 * tolerance(2 * count);
    EXPECT_NEAR(data[0], expected[0].real(), tol) << count;
    EXPECT_NEAR(data[1], expected[static_cast<std::size_t>(count)].real(), tol) << count;
    for (int k = 1; k < count; ++k) {
      EXPECT_NEAR(data[2 * k], expected[k].real(), tol) << count << " " << k;
      EXPECT_NEAR(data[2 * k + 1], expected[k].imag(), tol) << count << " " << k;
    }
  }
}

// The inverse on a packed spectrum X gives N x(p) = (X(0) + X(N) (-1)^p) / 2 + sum over k of
// Re(X(k) e^(-2 pi i p k / 2N)), and on a forward result N times the series.
TEST(RealFft, InverseMatchesTheDirectTransformAndUndoesTheForward) {
  for (int count : kCounts) {
    const std::vector<float> spectrum = series(2 * count, 5u + static_cast<unsigned>(count));
    std::vector<float> data = spectrum;
    realFft(data.data(), count, -1);
    const double tol = 2 * tolerance(2 * count);
    for (int p = 0; p < 2 * count; ++p) {
      double expected = 0.5 * (spectrum[0] + (p % 2 == 0 ? 1.0 : -1.0) * spectrum[1]);
      for (int k = 1; k < count; ++k) {
        const Complex term =
            Complex(spectrum[2 * k], spectrum[2 * k + 1]) *
            std::polar(1.0, -std::numbers::pi * static_cast<double>(p * k % (2 * count)) / count);
        expected += term.real();
      }
      EXPECT_NEAR(data[p], expected, tol) << count << " " << p;
    }

    const std::vector<float> original = series(2 * count, 13u);
    data = original;
    realFft(data.data(), count, 1);
    realFft(data.data(), count, -1);
    for (int p = 0; p < 2 * count; ++p) {
      EXPECT_NEAR(data[p], count * original[p], 2 * tol) << count << " " << p;
    }
  }
}

}  // namespace
