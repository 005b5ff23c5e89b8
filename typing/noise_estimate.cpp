/*
 * Estimates noise from the flux alone, by medians of second differences, so that straight slopes
 * cancel and a few spikes weigh little. Each 50 A block of the grid gets one relative value, and
 * the figure for the whole range stands in where a block has too few points. The median over the
 * valid samples then gives a single signal-to-noise figure.
 */
#include "typing/noise_estimate.h"

#include <algorithm>
#include <cmath>

#include "typing/log_grid.h"

namespace {

constexpr double kBlockAngstrom = 50.0;
constexpr std::size_t kMinBlockPoints = 8;

double median(std::vector<double>& values) {
  auto middle = values.begin() + static_cast<long>(values.size() / 2);
  // Reorders the caller's vector, which must not be empty; an even count gives the upper of the
  // two middle values.
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// The relative DER_SNR noise of the points i with from <= i < to; -1 when fewer than
// kMinBlockPoints can be used.
double blockNoise(const float* flux, int count, int from, int to) {
  std::vector<double> second, level;
  for (int i = std::max(from, 2); i < std::min(to, count - 2); ++i) {
    double a = flux[i - 2], b = flux[i], c = flux[i + 2];
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) continue;
    second.push_back(std::fabs(2.0 * b - a - c));
    level.push_back(b);
  }
  if (second.size() < kMinBlockPoints) return -1.0;
  double typical = median(level);
  if (!(typical > 0.0)) return kNoiseFloorRelative;
  // For independent noise of equal sigma, 2b - a - c has variance (4 + 1 + 1) sigma^2, hence
  // sqrt(6); 1.482602 turns a median absolute deviation into a Gaussian sigma.
  return std::min(1.482602 / std::sqrt(6.0) * median(second) / typical,
                  static_cast<double>(kNoiseFloorRelative));
}

}  // namespace

std::vector<float> relativeNoiseOnGrid(const float* wavelength, const float* flux, int count) {
  std::vector<float> out(kTypingPixels, 0.0f);
  const float* begin = wavelength;
  const float* end = wavelength + count;
  auto indexOf = [&](double angstrom) {
    return static_cast<int>(std::lower_bound(begin, end, static_cast<float>(angstrom)) - begin);
  };
  double whole = blockNoise(flux, count, indexOf(kTypingStartAngstrom), indexOf(kTypingEndAngstrom));
  if (whole < 0.0) return out;
  for (int i = 0; i < kTypingPixels;) {
    double start = kTypingStartAngstrom +
                   kBlockAngstrom * std::floor((typingWavelength(i) - kTypingStartAngstrom) /
                                               kBlockAngstrom);
    double noise = blockNoise(flux, count, indexOf(start), indexOf(start + kBlockAngstrom));
    if (noise < 0.0) noise = whole;
    // Only this inner loop advances i; the block starts at or below sample i, so each pass moves
    // on.
    for (; i < kTypingPixels && typingWavelength(i) < start + kBlockAngstrom; ++i)
      out[i] = static_cast<float>(noise);
  }
  return out;
}

double snrOf(const std::vector<float>& relativeNoise, const std::vector<char>& valid) {
  std::vector<double> noise;
  for (std::size_t i = 0; i < relativeNoise.size(); ++i)
    if (valid[i]) noise.push_back(relativeNoise[i]);
  if (noise.empty()) return 0.0;
  double typical = median(noise);
  return typical > 1.0 / kMaxSnr ? 1.0 / typical : kMaxSnr;
}

bool isNoiseFloorSample(const float* flux, int count, int i) {
  constexpr int kHalf = 25;
  std::vector<double> around;
  for (int k = std::max(0, i - kHalf); k <= std::min(count - 1, i + kHalf); ++k)
    if (std::isfinite(flux[k])) around.push_back(flux[k]);
  if (around.size() < 5) return false;
  double centre = median(around);
  for (double& v : around) v = std::fabs(v - centre);
  double sigma = 1.4826 * median(around);
  // Needs a local median below 4 sigma and a sample not far beneath that median: median 2 with
  // sigma 1 accepts -2 but not -3.
  return flux[i] >= centre - 4.0 * sigma && centre < 4.0 * sigma;
}
