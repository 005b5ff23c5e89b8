// The smoothing against its closed form: the detrended series, padded to m, transformed, tapered
// by max(0, 1 - (k w / m)^2) and transformed back, with the line restored.
#include "processing/fft_smooth.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <vector>

#include "processing/smooth_command.h"

namespace {

using Complex = std::complex<double>;

// A sloping, wavy series with fixed pseudo-random noise (no clock seed).
std::vector<float> noisySeries(int count) {
  std::vector<float> values(static_cast<std::size_t>(count));
  unsigned state = 12345u;
  for (int j = 0; j < count; ++j) {
    state = state * 1664525u + 1013904223u;
    const double noise = static_cast<double>(state >> 8) / 16777216.0 - 0.5;
    values[j] = static_cast<float>(0.8 + 0.0003 * j + 0.2 * std::sin(j * 0.02) + 0.1 * noise);
  }
  return values;
}

// The smoothing in double, straight from its formula: out(j) = trend(j) + (1/m) sum over k of
// t(k) Z(k) e^(-2 pi i (j-1) k / m), Z the transform of the detrended series padded to m. Only
// the frequencies the taper keeps are summed, so long paddings cost little.
std::vector<double> closedForm(const std::vector<float>& input, double width, double m) {
  const int n = static_cast<int>(input.size());
  const double y1 = input.front();
  const double yn = input.back();
  auto trend = [&](int j) { return (y1 * (n - j) + yn * (j - 1)) / (n - 1); };
  std::vector<double> z(input.size());
  for (int j = 1; j <= n; ++j) z[j - 1] = input[j - 1] - trend(j);
  std::vector<double> out(input.size());
  for (int j = 1; j <= n; ++j) out[j - 1] = trend(j);
  for (double k = 0; k < m / 2 && k * width < m; ++k) {
    const double taper = 1.0 - (k * width / m) * (k * width / m);
    Complex spectrum = 0.0;
    for (int p = 0; p < n; ++p)
      spectrum += z[p] * std::polar(1.0, 2.0 * std::numbers::pi * p * k / m);
    const double weight = (k == 0 ? 1.0 : 2.0) * taper / m;
    for (int p = 0; p < n; ++p) {
      out[p] += weight * (spectrum * std::polar(1.0, -2.0 * std::numbers::pi * p * k / m)).real();
    }
  }
  return out;
}

TEST(FftSmooth, PaddedLengthIsThePowerOfTwoAtOrAboveCountPlusTwiceTheWidth) {
  const struct {
    int count;
    float width;
    std::int64_t m;
  } cases[] = {
      {1000, 2.0f, 1024},
      {1020, 2.0f, 1024},
      {1021, 2.0f, 2048},
      {0, 0.0f, 2},
      {1, 0.0f, 2},
      {16000, 192.0f, 16384},
      {16000, 193.0f, 32768},
      {16000, 8384.0f, 32768},
      {16000, 8385.0f, 65536},
      {16000, static_cast<float>(INT_MAX), std::int64_t{1} << 33},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(smoothPaddedLength(c.count, c.width), c.m) << c.count << " " << c.width;
  }
}

// Each case's result follows the closed form at its own m: so a series of n + 2w exactly a power
// of two is smoothed at that power, and one more point at the next.
TEST(FftSmooth, MatchesTheClosedFormAtItsPaddedLength) {
  const struct {
    int count;
    float width;
    double m;
  } cases[] = {
      {1000, 2.0f, 1024},  // every frequency k keeps 1 - (k / 512)^2
      {1020, 2.0f, 1024},
      {1021, 2.0f, 2048},
      {300, 8.0f, 512},
      {2, 2.0f, 8},
      {16000, 193.0f, 32768},   // the full slot at the largest padding the area holds
      {16000, 8385.0f, 65536},  // beyond the area: the few kept frequencies summed directly
      {16000, static_cast<float>(INT_MAX), 8589934592.0},  // the widest the buttons reach
  };
  for (const auto& c : cases) {
    const std::vector<float> input = noisySeries(c.count);
    const std::vector<double> expected = closedForm(input, c.width, c.m);
    std::vector<float> data(kSmoothAreaSize);
    std::copy(input.begin(), input.end(), data.begin());
    fftSmooth(data.data(), c.count, c.width);
    double worst = 0.0;
    for (int j = 0; j < c.count; ++j) worst = std::max(worst, std::abs(data[j] - expected[j]));
    EXPECT_LT(worst, 2e-5) << c.count << " " << c.width;
  }
}

TEST(FftSmooth, AStraightLineComesBackUnchanged) {
  for (int count : {2, 3, 1000, 4093}) {
    std::vector<float> data(kSmoothAreaSize);
    for (int j = 0; j < count; ++j) data[j] = static_cast<float>(2.5 - 0.75 * j / count);
    const std::vector<float> line(data.begin(), data.begin() + count);
    fftSmooth(data.data(), count, 6.0f);
    for (int j = 0; j < count; ++j) EXPECT_NEAR(data[j], line[j], 1e-6) << count << " " << j;
  }
}

TEST(FftSmooth, FewerThanTwoValuesAreLeftUnchanged) {
  float data[4] = {3.5f, -1.0f, 7.0f, 9.0f};
  fftSmooth(data, 1, 2.0f);
  EXPECT_EQ(data[0], 3.5f);
  fftSmooth(data, 0, 2.0f);
  EXPECT_EQ(data[0], 3.5f);
  EXPECT_EQ(data[1], -1.0f);  // no scratch used either
}

// Pressed again, the smoothing smooths the smoothed values further.
TEST(FftSmooth, SmoothingTwiceSmoothsMore) {
  const std::vector<float> input = noisySeries(1000);
  std::vector<float> once(kSmoothAreaSize);
  std::copy(input.begin(), input.end(), once.begin());
  fftSmooth(once.data(), 1000, 8.0f);
  std::vector<float> twice = once;
  fftSmooth(twice.data(), 1000, 8.0f);
  auto roughness = [](const std::vector<float>& v) {
    double sum = 0.0;
    for (int j = 1; j + 1 < 1000; ++j) sum += std::pow(v[j - 1] - 2.0 * v[j] + v[j + 1], 2);
    return sum;
  };
  EXPECT_LT(roughness(once), 0.01 * roughness(input));
  EXPECT_LT(roughness(twice), 0.9 * roughness(once));
}

class SmoothSlot : public ::testing::Test {
 protected:
  void SetUp() override {
    ws = std::make_unique<Workspace>();
    resetWorkspace(*ws);
  }

  // Slot `slot` holds `values` as fluxes at 4000 + j angstrom, loaded and displayed.
  void fill(int slot, const std::vector<float>& values) {
    SpectrumSlot& s = ws->slots[slot];
    s.pointCount = static_cast<int>(values.size());
    for (int j = 0; j < s.pointCount; ++j) {
      s.sourcePoints[j] = {4000.0f + j, values[j] - 0.5f};
      s.plotPoints[j] = {4000.0f + j, values[j]};
    }
    s.loaded = 1;
  }

  std::unique_ptr<Workspace> ws;
};

TEST_F(SmoothSlot, SmoothsOnlyTheDisplayedFluxesAtTheWorkspaceWidth) {
  const std::vector<float> input = noisySeries(1000);
  fill(1, input);
  ws->smoothWidth = 8;
  ws->bounds = {1.0f, 2.0f, 3.0f, 4.0f};
  ws->view = {4100, 300, 2, 30};
  smoothSlot(*ws, 1);
  std::vector<float> expected(kSmoothAreaSize);
  std::copy(input.begin(), input.end(), expected.begin());
  fftSmooth(expected.data(), 1000, 8.0f);
  const SpectrumSlot& s = ws->slots[1];
  for (int j = 0; j < 1000; ++j) {
    ASSERT_EQ(s.plotPoints[j].flux, expected[j]) << j;
    ASSERT_EQ(s.plotPoints[j].wavelength, 4000.0f + j) << j;
    ASSERT_EQ(s.sourcePoints[j].flux, input[j] - 0.5f) << j;
  }
  EXPECT_EQ(ws->bounds.yMax, 4.0f);
  EXPECT_EQ(ws->view.xOrigin, 4100);
}

// A full slot at the widths where the padding outgrows 16000 values, up to the widest; a slot
// that is not loaded is smoothed as it stands; one of a single point or none stays.
TEST_F(SmoothSlot, FullSlotsAtAnyWidthAndSlotsOfOnePointOrNone) {
  const std::vector<float> full = noisySeries(kMaxPoints);
  for (int width : {192, 193, 8384, 8385, INT_MAX}) {
    fill(3, full);
    ws->slots[3].loaded = 0;
    ws->smoothWidth = width;
    smoothSlot(*ws, 3);
    const SpectrumSlot& s = ws->slots[3];
    EXPECT_NE(s.plotPoints[kMaxPoints / 2].flux, full[kMaxPoints / 2]) << width;
    for (int j = 0; j < kMaxPoints; ++j) ASSERT_TRUE(std::isfinite(s.plotPoints[j].flux));
  }

  fill(0, {0.75f});
  smoothSlot(*ws, 0);
  EXPECT_EQ(ws->slots[0].plotPoints[0].flux, 0.75f);
  smoothSlot(*ws, 2);
  EXPECT_EQ(ws->slots[2].pointCount, 0);
}

}  // namespace
