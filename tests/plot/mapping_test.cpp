// The data-to-pixel mappings, their inverses and the frame positions, against worked examples.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plot/plot_state.h"

namespace {

// Origin and span in angstrom, then origin and span in tenths of flux: 3800 to 4600 and 0 to 1.0.
constexpr ViewWindow kStartView{3800, 800, 0, 10};

TEST(PlotMapping, FramePositionsAndCornersAt1000x800) {
  EXPECT_EQ(frameLeft(1000), 50);
  EXPECT_EQ(frameRight(1000), 950);
  EXPECT_EQ(frameBottom(800), 700);
  EXPECT_EQ(frameTop(800), 100);
  EXPECT_EQ(wavelengthToX(kStartView, 1000, 3800), 50);
  EXPECT_EQ(wavelengthToX(kStartView, 1000, 4600), 950);
  EXPECT_EQ(curveWavelengthToX(kStartView, 1000, 4600), 950);
  EXPECT_EQ(tenthsToY(kStartView, 800, 0), 700);
  EXPECT_EQ(tenthsToY(kStartView, 800, 10), 100);
  EXPECT_EQ(fluxToY(kStartView, 800, 1.0f), 100);
  EXPECT_EQ(fluxToY(kStartView, 800, 0.5f), 400);
}

// Half the span is half of 917.1 pixels, 458.55. Added to a whole left edge of 50 it truncates to
// 508, added to 1019 / 20 = 50.95 to 509. At a width of 1000 the edge is 50 either way and the
// columns agree.
TEST(PlotMapping, CurveColumnStandsLeftOfMarkColumnWhenWidthIsNoMultipleOf20) {
  EXPECT_EQ(curveWavelengthToX(kStartView, 1019, 4200), 508);
  EXPECT_EQ(wavelengthToX(kStartView, 1019, 4200), 509);
  EXPECT_EQ(curveWavelengthToX(kStartView, 1019, 3800), 50);
  EXPECT_EQ(wavelengthToX(kStartView, 1019, 3800), 50);
}

TEST(PlotMapping, InversesGiveThePointerReadout) {
  struct Case {
    int x, y;
    float wavelength, flux;
  };
  for (const Case& c : {Case{500, 400, 4200.0f, 0.5f}, Case{50, 700, 3800.0f, 0.0f},
                        Case{950, 100, 4600.0f, 1.0f}}) {
    SCOPED_TRACE(testing::Message() << "pixel (" << c.x << ", " << c.y << ")");
    EXPECT_FLOAT_EQ(xToWavelength(kStartView, 1000, c.x), c.wavelength);
    // A flux of 0 needs an absolute tolerance, because a rounding residue there is many float
    // steps away from 0.
    EXPECT_NEAR(yToFlux(kStartView, 800, c.y), c.flux, 1e-6);
  }
}

TEST(PlotMapping, TruncationIsTowardZeroAndNeverLeavesTheIntRange) {
  constexpr int kMin = std::numeric_limits<int>::min();
  constexpr int kMax = std::numeric_limits<int>::max();
  EXPECT_EQ(truncToInt(-3.7), -3);
  EXPECT_EQ(truncToInt(3.7), 3);
  EXPECT_EQ(truncToInt(1e300), kMax);
  EXPECT_EQ(truncToInt(-1e300), kMin);
  EXPECT_EQ(truncToInt(std::numeric_limits<double>::infinity()), kMax);
  EXPECT_EQ(truncToInt(std::nan("")), 0);
  // A wild flux or a zero span must map to some pixel, without undefined behaviour.
  EXPECT_EQ(fluxToY(kStartView, 800, -3.0e38f), kMax);
  // 200 / 0 is infinite and ends at the int limit; 0 / 0 in the next line is NaN, which swallows
  // the frame's left edge and gives 0, not 50.
  EXPECT_EQ(wavelengthToX({3800, 0, 0, 10}, 1000, 4000), kMax);
  EXPECT_EQ(wavelengthToX({3800, 0, 0, 10}, 1000, 3800), 0);
}

}  // namespace
