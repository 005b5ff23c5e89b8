#include "processing/fft_smooth.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <complex>
#include <numbers>

#include "processing/fft.h"
#include "workspace/workspace.h"

namespace {

// The straight line from the first to the last value, as the smoothing takes it out and puts it
// back: the same expression both times, so a straight series comes back as it was.
struct Trend {
  float first;
  float last;
  float step;  // 1 / (count - 1)
  int count;

  double at(int j) const {  // j = 1 .. count
    return step * (static_cast<double>(first) * (count - j) + static_cast<double>(last) * (j - 1));
  }
};

void removeTrend(float* data, const Trend& trend) {
  for (int j = 1; j <= trend.count; ++j) {
    data[j - 1] = static_cast<float>(data[j - 1] - trend.at(j));
  }
}

void restoreTrend(float* data, const Trend& trend) {
  for (int j = 1; j <= trend.count; ++j) {
    data[j - 1] = static_cast<float>(data[j - 1] + trend.at(j));
  }
}

// The taper in the packed spectrum of the transform of length m = 2 * half.
void applyTaper(float* data, int half, float width) {
  const float quotient = static_cast<float>(static_cast<double>(width) / (2.0 * half));
  const float cnst = quotient * quotient;
  data[0] = data[0] / static_cast<float>(half);
  int j = 1;
  for (; j < half; ++j) {
    const double share = (1.0 - static_cast<double>(cnst) * j * j) / half;
    const float fac = static_cast<float>(std::max(share, 0.0));
    if (fac == 0.0f) break;
    data[2 * j] *= fac;
    data[2 * j + 1] *= fac;
  }
  // Every frequency from the first removed one upward is removed.
  std::fill(data + 2 * j, data + 2 * half, 0.0f);
  const double highest = (1.0 - 0.25 * static_cast<double>(width) * width) / half;
  data[1] *= static_cast<float>(std::max(highest, 0.0));
}

// The same smoothing for a padding longer than the work area. Such paddings come only from
// widths above 8384, where the taper keeps fewer than eight frequencies: each kept frequency of
// the detrended, padded series is summed over its count nonzero values, in double, and summed
// back in.
void smoothByKeptFrequencies(float* data, const Trend& trend, double width, std::int64_t m) {
  const int count = trend.count;
  removeTrend(data, trend);
  const double mean = [&] {
    double sum = 0.0;
    for (int p = 0; p < count; ++p) sum += data[p];
    return sum / static_cast<double>(m);
  }();
  // Weighted spectrum 2 t(k) Z(k) / m of each kept frequency k; t(k) > 0 means k * width < m.
  std::complex<double> kept[8];
  int keptCount = 0;
  for (std::int64_t k = 1; k * width < static_cast<double>(m) && k < m / 2; ++k) {
    assert(keptCount < 8 && "only the lowest frequencies survive a padding this long");
    const double ratio = static_cast<double>(k) * width / static_cast<double>(m);
    const double share = 1.0 - ratio * ratio;
    const std::complex<double> turn =
        std::polar(1.0, 2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(m));
    std::complex<double> rotation = 1.0;
    std::complex<double> sum = 0.0;
    for (int p = 0; p < count; ++p) {
      sum += static_cast<double>(data[p]) * rotation;
      rotation *= turn;
    }
    kept[keptCount++] = 2.0 * share * sum / static_cast<double>(m);
  }
  std::complex<double> turns[8];
  std::complex<double> rotations[8];
  for (int k = 0; k < keptCount; ++k) {
    turns[k] = std::polar(1.0, -2.0 * std::numbers::pi * (k + 1) / static_cast<double>(m));
    rotations[k] = 1.0;
  }
  for (int p = 0; p < count; ++p) {
    double value = mean;
    for (int k = 0; k < keptCount; ++k) {
      value += (kept[k] * rotations[k]).real();
      rotations[k] *= turns[k];
    }
    data[p] = static_cast<float>(value);
  }
  restoreTrend(data, trend);
}

}  // namespace

std::int64_t smoothPaddedLength(int count, float width) {
  assert(std::isfinite(width) && width >= 0.0f && width <= 2147483648.0f && "smoothing width");
  const std::int64_t needed = count + static_cast<std::int64_t>(2.0 * width + 0.5);
  std::int64_t m = 2;
  while (m < needed) m *= 2;
  return m;
}

void fftSmooth(float* data, int count, float width) {
  assert(count >= 0 && count <= kMaxPoints && "smoothing count");
  // One value has no line through it to take out (the step would divide by zero).
  if (count < 2) return;
  const std::int64_t m = smoothPaddedLength(count, width);
  const Trend trend{data[0], data[count - 1], static_cast<float>(1.0 / (count - 1)), count};
  if (m > kSmoothAreaSize) {
    smoothByKeptFrequencies(data, trend, width, m);
    return;
  }
  const int half = static_cast<int>(m / 2);
  removeTrend(data, trend);
  std::fill(data + count, data + m, 0.0f);
  realFft(data, half, 1);
  applyTaper(data, half, width);
  realFft(data, half, -1);
  restoreTrend(data, trend);
}
