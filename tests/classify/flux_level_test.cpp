// The flux level check that keeps raw or counted fluxes from passing for results: the rule on
// small tables of samples, and the Auto run that refuses such a program spectrum.
#include "classify/flux_level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Samples at `flux`, the first `odd` of them at `oddFlux` instead.
GridSamples samplesOf(float flux, int odd = 0, float oddFlux = 0.0f) {
  // The whole capacity is filled, also past the n a test compares, so a check that reads too far
  // meets real fluxes there and not zeros.
  GridSamples samples{};
  for (int k = 0; k < kGridSampleCapacity; ++k) samples.value[k] = k < odd ? oddFlux : flux;
  return samples;
}

FluxRange rangeOf(float lowest, float highest) {
  // A default range is empty and stands for no standard compared; including a finite level clears
  // that.
  FluxRange range;
  includeFluxLevel(range, lowest);
  includeFluxLevel(range, highest);
  return range;
}

TEST(FluxLevel, TheMedianOfTheProgramAgainstTheStandardsRangeDecides) {
  struct Case {
    const char* what;
    GridSamples program;
    int n;
    FluxRange standards;
    bool outOfLine;
    bool tooHigh;
  };
  // The limits are ratios to the range's ends: 0.012 against a lowest of 0.95 (1/79) still passes,
  // 2.9e-4 against 0.03 (1/103) does not, and 9.9 passes over a highest of 1. Of 1621 samples the
  // median is the 811th in order, so 800 wild ones leave it at 1 and 811 move it to 1e6.
  const Case cases[] = {
      {"normalised against normalised", samplesOf(0.9f), 1621, rangeOf(0.03f, 1.0f), false, false},
      {"a cool star's blue, far under hot standards", samplesOf(0.012f), 1621, rangeOf(0.95f, 1.0f),
       false, false},
      {"flux-calibrated, 1e-14", samplesOf(5e-14f), 1621, rangeOf(0.03f, 1.0f), true, false},
      {"counts", samplesOf(2500.0f), 1621, rangeOf(0.03f, 1.0f), true, true},
      {"just inside the ceiling", samplesOf(9.9f), 1621, rangeOf(0.03f, 1.0f), false, false},
      {"just under the floor", samplesOf(2.9e-4f), 1621, rangeOf(0.03f, 1.0f), true, false},
      {"raw standards, raw program", samplesOf(3e-14f), 1621, rangeOf(1e-14f, 4e-14f), false,
       false},
      {"a few wild samples do not move the median", samplesOf(1.0f, 800, 1e6f), 1621,
       rangeOf(0.5f, 1.0f), false, false},
      {"more than half do", samplesOf(1.0f, 811, 1e6f), 1621, rangeOf(0.5f, 1.0f), true, true},
      {"only the compared samples count", samplesOf(1e-14f, 500, 1.0f), 500, rangeOf(0.5f, 1.0f),
       false, false},
      {"no standard compared: nothing to go by", samplesOf(1e-14f), 1621, FluxRange{}, false,
       false},
      {"negative fluxes by their size", samplesOf(-0.8f), 1621, rangeOf(0.5f, 1.0f), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FluxLevelCheck check = checkFluxLevel(c.program, c.n, c.standards);
    EXPECT_EQ(check.outOfLine, c.outOfLine);
    // Compared in every case: tooHigh must stay false for a program that is in line or too low.
    EXPECT_EQ(check.tooHigh, c.tooHigh);
  }
}

TEST(FluxLevel, TheReasonGivesBothLevels) {
  const FluxLevelCheck below = checkFluxLevel(samplesOf(5.67e-14f), 1621, rangeOf(0.0262f, 1.01f));
  ASSERT_TRUE(below.outOfLine);
  // Levels are written to three significant digits, so 1340 below reads 1.34e+03.
  EXPECT_EQ(fluxLevelReason(below),
            "flux level, 5.67e-14 (the median between 3800 and 4610 angstrom), lies far below "
            "the standards' levels (0.0262 to 1.01)");
  const FluxLevelCheck above = checkFluxLevel(samplesOf(1340.0f), 1621, rangeOf(0.5f, 1.0f));
  EXPECT_EQ(fluxLevelReason(above),
            "flux level, 1.34e+03 (the median between 3800 and 4610 angstrom), lies far above "
            "the standards' levels (0.5 to 1)");
}

TEST(FluxLevel, LevelsLeaveOutWhatIsNotANumber) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // 600 NaN samples leave 1021 of 2.0 to take the median from; with no number left the level
  // itself is NaN.
  EXPECT_FLOAT_EQ(gridFluxLevel(samplesOf(2.0f, 600, nan), 1621), 2.0f);
  EXPECT_TRUE(std::isnan(gridFluxLevel(samplesOf(nan), 1621)));
  FluxRange range;
  includeFluxLevel(range, nan);
  EXPECT_TRUE(range.empty);
  includeFluxLevel(range, 0.5f);
  // An infinite level must not widen the range, since no program could then lie above it.
  includeFluxLevel(range, std::numeric_limits<float>::infinity());
  EXPECT_FALSE(range.empty);
  EXPECT_EQ(range.highest, 0.5f);
}

}  // namespace
