// The difference spectrum on a workspace of its own, and the interpolation it rests on.
#include "processing/difference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(InterpolateFlux, LinearOnTheSegmentThatHoldsTheWavelength) {
  const SpectrumPoint points[] = {
      {4000.0f, 1.0f}, {4002.0f, 2.0f}, {4004.0f, 0.0f}, {4005.0f, 1.0f}};
  const struct {
    float wavelength;
    float flux;
    const char* why;
  } cases[] = {
      {4001.0f, 1.5f, "inside the first segment"},
      {4003.0f, 1.0f, "inside a middle segment"},
      {4002.0f, 2.0f, "on an inner point"},
      {4000.0f, 1.0f, "on the first point"},
      {4005.0f, 1.0f, "on the last point"},
      {3998.0f, 0.0f, "left of the range: the first segment extended"},
      {4007.0f, 3.0f, "right of the range: the last segment extended"},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(interpolateFlux(points, c.wavelength, 4), c.flux) << c.why;
  // Only the first `count` points are used.
  EXPECT_FLOAT_EQ(interpolateFlux(points, 4004.0f, 2), 3.0f);
}

// Fewer than two points, or two points at one wavelength: a finite flux, never a division by 0.
TEST(InterpolateFlux, DegenerateSegmentsGiveTheNearestPointsFlux) {
  const SpectrumPoint single[] = {{4000.0f, 0.7f}};
  EXPECT_EQ(interpolateFlux(single, 3990.0f, 1), 0.7f);
  EXPECT_EQ(interpolateFlux(single, 4010.0f, 1), 0.7f);
  EXPECT_EQ(interpolateFlux(single, 4010.0f, 0), 0.0f);

  const SpectrumPoint doubledStart[] = {{4000.0f, 1.0f}, {4000.0f, 3.0f}, {4002.0f, 5.0f}};
  EXPECT_EQ(interpolateFlux(doubledStart, 3999.0f, 3), 1.0f);
  EXPECT_FLOAT_EQ(interpolateFlux(doubledStart, 4000.0f, 3), 3.0f);
  EXPECT_FLOAT_EQ(interpolateFlux(doubledStart, 4001.0f, 3), 4.0f);

  const SpectrumPoint doubledEnd[] = {{4000.0f, 1.0f}, {4002.0f, 2.0f}, {4002.0f, 4.0f}};
  EXPECT_EQ(interpolateFlux(doubledEnd, 4002.0f, 3), 4.0f);
  EXPECT_EQ(interpolateFlux(doubledEnd, 4005.0f, 3), 4.0f);
  EXPECT_FLOAT_EQ(interpolateFlux(doubledEnd, 4001.0f, 3), 1.5f);

  const SpectrumPoint pair[] = {{4000.0f, 1.0f}, {4000.0f, 2.0f}};
  EXPECT_EQ(interpolateFlux(pair, 3999.0f, 2), 1.0f);
  EXPECT_EQ(interpolateFlux(pair, 4001.0f, 2), 2.0f);
}

class Difference : public ::testing::Test {
 protected:
  void SetUp() override {
    ws = std::make_unique<Workspace>();
    resetWorkspace(*ws);
  }

  // Slot `slot` holds `count` points from `first` angstrom in steps of `step`; its file flux
  // follows `flux`, its displayed flux is that plus `shown`.
  template <typename Flux>
  void fill(int slot, int count, float first, float step, Flux flux, float shown = 0.0f) {
    SpectrumSlot& s = ws->slots[slot];
    s.pointCount = count;
    for (int j = 0; j < count; ++j) {
      const float x = first + step * j;
      s.sourcePoints[j] = {x, flux(x)};
      s.plotPoints[j] = {x, static_cast<float>(flux(x) + shown)};
    }
    s.loaded = 1;
  }

  const SpectrumSlot& delta() const { return ws->slots[2]; }

  std::unique_ptr<Workspace> ws;
};

float wave(float x) {
  return static_cast<float>(1.0 + 0.3 * std::sin(x * 0.01));
}

float slope(float x) {
  return static_cast<float>(0.5 + (x - 4000.0) * 0.001);
}

// The same spectrum in slots 0 and 1 at stack offset 0: zero at every point, the last point
// (found on the last segment, extended) apart from rounding.
TEST_F(Difference, EqualSpectraGiveZero) {
  fill(0, 1000, 3700.0f, 1.0f, wave);
  fill(1, 1000, 3700.0f, 1.0f, wave);
  makeDifference(*ws);
  ASSERT_EQ(delta().pointCount, 1000);
  for (int i = 0; i < 999; ++i) ASSERT_EQ(delta().plotPoints[i].flux, 0.0f) << i;
  EXPECT_NEAR(delta().plotPoints[999].flux, 0.0f, 1e-6);
}

// Equal counts: slot 0's wavelengths; stackOffset + slot 0's file flux - slot 1's displayed flux,
// in both arrays of slot 2.
TEST_F(Difference, GridFileFluxLiftedMinusTheOthersDisplayedFlux) {
  ws->stackOffset = 0.5f;
  fill(0, 200, 4000.0f, 0.5f, wave, 2.0f);
  fill(1, 200, 4000.0f, 0.5f, slope, 0.25f);
  makeDifference(*ws);
  ASSERT_EQ(delta().pointCount, 200);
  for (int i = 0; i < 199; ++i) {
    const float x = 4000.0f + 0.5f * i;
    const float expected = static_cast<float>(0.5 + wave(x) - (slope(x) + 0.25f));
    ASSERT_EQ(delta().plotPoints[i].wavelength, x);
    ASSERT_EQ(delta().sourcePoints[i].wavelength, x);
    ASSERT_NEAR(delta().plotPoints[i].flux, expected, 1e-6) << i;
    ASSERT_EQ(delta().sourcePoints[i].flux, delta().plotPoints[i].flux) << i;
  }
  EXPECT_STREQ(delta().label, "delta");
  EXPECT_EQ(delta().loaded, 1);
}

// Slot 1 with fewer points supplies the wavelengths, its displayed nudge included, and the sign
// turns: slot 1 minus slot 0. Grid wavelengths beyond slot 0's range use its end segments.
TEST_F(Difference, FewerPointsInSlotOneGiveSlotOneMinusSlotZero) {
  fill(0, 101, 4000.0f, 1.0f, slope);
  fill(1, 60, 3980.0f, 2.5f, wave);
  for (int i = 0; i < 60; ++i) ws->slots[1].plotPoints[i].wavelength += 0.25f;
  ws->bounds = {1.0f, 2.0f, 3.0f, 4.0f};
  ws->view = {4100, 300, 2, 30};
  makeDifference(*ws);
  ASSERT_EQ(delta().pointCount, 60);
  for (int i = 0; i < 60; ++i) {
    const float x = 3980.25f + 2.5f * i;  // below 4000 and above 4100 at the ends
    const float expected = static_cast<float>(wave(3980.0f + 2.5f * i) - slope(x));
    ASSERT_EQ(delta().plotPoints[i].wavelength, x) << i;
    ASSERT_NEAR(delta().plotPoints[i].flux, expected, 2e-6) << i;
  }
  EXPECT_EQ(ws->bounds.xMin, 1.0f);
  EXPECT_EQ(ws->view.xSpan, 300);
}

// loadedCount counts slot 2 once, whether it held a spectrum before or not; a spectrum there
// is replaced.
TEST_F(Difference, LoadedCountAfterTheCommand) {
  fill(0, 10, 4000.0f, 1.0f, wave);
  fill(1, 10, 4000.0f, 1.0f, wave);
  ws->loadedCount = 2;
  makeDifference(*ws);
  EXPECT_EQ(ws->loadedCount, 3);

  fill(2, 50, 5000.0f, 1.0f, slope);
  fill(3, 5, 5000.0f, 1.0f, slope);
  makeDifference(*ws);
  EXPECT_EQ(ws->loadedCount, 4);
  EXPECT_EQ(delta().pointCount, 10);
  EXPECT_EQ(delta().plotPoints[0].wavelength, 4000.0f);
}

// Degenerate other slots: one point, or two neighbours at one wavelength. No nan anywhere.
TEST_F(Difference, DegenerateOtherSlotsGiveFiniteDifferences) {
  fill(0, 1, 4000.0f, 1.0f, wave);
  fill(1, 1, 4010.0f, 1.0f, slope);
  makeDifference(*ws);
  ASSERT_EQ(delta().pointCount, 1);
  EXPECT_FLOAT_EQ(delta().plotPoints[0].flux, wave(4000.0f) - slope(4010.0f));

  fill(0, 4, 4000.0f, 1.0f, wave);
  fill(1, 4, 4000.0f, 1.0f, slope);
  ws->slots[1].plotPoints[3].wavelength = 4002.0f;  // nudged onto its neighbour
  ws->slots[1].plotPoints[0].wavelength = 4001.0f;
  ws->slots[1].plotPoints[1].wavelength = 4001.0f;
  makeDifference(*ws);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(delta().plotPoints[i].flux)) << i;
  EXPECT_FLOAT_EQ(delta().plotPoints[0].flux, wave(4000.0f) - slope(4000.0f));
  EXPECT_FLOAT_EQ(delta().plotPoints[3].flux, wave(4003.0f) - slope(4003.0f));
}

}  // namespace
