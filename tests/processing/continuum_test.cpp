// The continuum through the local maxima and the division by it, on small hand-made spectra.
#include "processing/continuum.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr float kDip = -10.0f;

// A spectrum whose local maxima are exactly `maxima`: a deep dip before each and after the last.
std::vector<SpectrumPoint> spectrumThrough(const std::vector<SpectrumPoint>& maxima) {
  std::vector<SpectrumPoint> points;
  for (const SpectrumPoint& m : maxima) {
    points.push_back({m.wavelength - 0.25f, kDip});
    points.push_back(m);
  }
  points.push_back({maxima.back().wavelength + 0.25f, kDip});
  return points;
}

std::vector<SpectrumPoint> continuumOf(const std::vector<SpectrumPoint>& points) {
  auto continuum = std::make_unique<ContinuumPoints>();
  continuum->count = -1;
  buildContinuum(points.data(), static_cast<int>(points.size()), *continuum);
  std::vector<SpectrumPoint> result;
  for (int i = 0; i < continuum->count; ++i) {
    result.push_back({continuum->wavelength[i], continuum->flux[i]});
  }
  return result;
}

MATCHER_P2(IsPoint, wavelength, flux, "") {
  return arg.wavelength == wavelength && arg.flux == flux;
}

TEST(BuildContinuum, LocalMaximaRuleOnPlateausAndEnds) {
  // A plateau after a rise counts once, at its first point; one without a rise does not; the
  // first and last points never count.
  const std::vector<SpectrumPoint> points = {{1, 9}, {2, 1}, {3, 2}, {4, 2},  {5, 2},  {6, 1},
                                             {7, 1}, {8, 1}, {9, 0}, {10, 3}, {11, 0}, {12, 9}};
  EXPECT_THAT(continuumOf(points), testing::ElementsAre(IsPoint(3, 2), IsPoint(10, 3)));
}

TEST(BuildContinuum, FirstPassDropsPointsOnTheChordLaterPassesKeepThem) {
  // Three maxima on one line: the middle one goes in the first pass.
  EXPECT_THAT(continuumOf(spectrumThrough({{1, 1}, {3, 2}, {5, 3}})),
              testing::ElementsAre(IsPoint(1, 1), IsPoint(5, 3)));
  // (1, 1) lies above the chord of (0, 0) and (2, 1), so it survives the first pass, which drops
  // (2, 1); then it lies exactly on the chord of (0, 0) and (3, 3), and stays.
  EXPECT_THAT(continuumOf(spectrumThrough({{0, 0}, {1, 1}, {2, 1}, {3, 3}})),
              testing::ElementsAre(IsPoint(0, 0), IsPoint(1, 1), IsPoint(3, 3)));
  // A pass decides against the list as it stood: the first pass drops (1, 0.5) but judges
  // (2, 2) against it, not against (0, 0), and keeps it; on the chord of (0, 0) and (3, 3) it
  // then stays.
  EXPECT_THAT(continuumOf(spectrumThrough({{0, 0}, {1, 0.5f}, {2, 2}, {3, 3}})),
              testing::ElementsAre(IsPoint(0, 0), IsPoint(2, 2), IsPoint(3, 3)));
}

TEST(BuildContinuum, EveryPointAboveItsChordIsKept) {
  const std::vector<SpectrumPoint> arch = {{1, 1}, {2, 3}, {3, 4}, {4, 4.5f}, {5, 4}, {6, 2}};
  const std::vector<SpectrumPoint> continuum = continuumOf(spectrumThrough(arch));
  ASSERT_EQ(continuum.size(), arch.size());
  for (size_t i = 0; i < arch.size(); ++i) {
    EXPECT_THAT(continuum[i], IsPoint(arch[i].wavelength, arch[i].flux));
  }
}

TEST(BuildContinuum, FewerThanTwoMaximaLeaveItEmpty) {
  const std::vector<std::vector<SpectrumPoint>> cases = {
      {},
      {{1, 1}, {2, 2}, {3, 3}, {4, 4}},          // no maximum
      {{1, 0}, {2, 5}, {3, 0}, {4, -1}},         // one
      {{1, 0}, {2, 5}, {3, 5}, {4, 5}, {5, 5}},  // a plateau at the end: one
  };
  for (const auto& points : cases) EXPECT_TRUE(continuumOf(points).empty()) << points.size();
  EXPECT_EQ(continuumOf(spectrumThrough({{1, 1}, {2, 7}})).size(), 2u);
}

TEST(BuildContinuum, NeighboursAtOneWavelengthGiveNoNaN) {
  // (1, 6) stands between two maxima at its own wavelength: their chord has no slope and stands
  // at the higher flux, 5, so it is kept; (1, 4) lies under the chord of (1, 6) and (3, 2).
  const std::vector<SpectrumPoint> points = {{0, 0}, {1, 5}, {1, 0}, {1, 6}, {1, 0},
                                             {1, 4}, {2, 0}, {3, 2}, {4, 0}};
  EXPECT_THAT(continuumOf(points),
              testing::ElementsAre(IsPoint(1, 5), IsPoint(1, 6), IsPoint(3, 2)));
}

TEST(BuildContinuum, AFullSlotOfMaximaFitsTheWorkLists) {
  // 16000 points in a zigzag: 7999 maxima, all at one level, so all but the ends go.
  std::vector<SpectrumPoint> points(kMaxPoints);
  for (int i = 0; i < kMaxPoints; ++i) points[i] = {3800.0f + i, i % 2 == 1 ? 1.0f : 0.0f};
  EXPECT_THAT(continuumOf(points), testing::ElementsAre(IsPoint(3801, 1), IsPoint(19797, 1)));
}

TEST(BuildContinuum, MoreHullPointsThanItHoldsAreSpreadEvenly) {
  // Maxima on the parabola i (L - i), exact in float and strictly above every chord: all 3099
  // stay, more than the continuum's 3000.
  constexpr int kCount = 6200;
  std::vector<SpectrumPoint> points(kCount);
  for (int i = 0; i < kCount; ++i) {
    points[i] = {static_cast<float>(i), i % 2 == 1 ? static_cast<float>(i * (kCount - i)) : 0};
  }
  const std::vector<SpectrumPoint> continuum = continuumOf(points);
  ASSERT_EQ(continuum.size(), static_cast<size_t>(kMaxContinuumPoints));
  EXPECT_EQ(continuum.front().wavelength, 1.0f);
  EXPECT_EQ(continuum.back().wavelength, 6197.0f);
  for (size_t i = 1; i < continuum.size(); ++i) {
    ASSERT_LT(continuum[i - 1].wavelength, continuum[i].wavelength) << i;
    const int at = static_cast<int>(continuum[i].wavelength);
    EXPECT_EQ(continuum[i].flux, points[at].flux);
  }
}

// Continuum from a list of points.
ContinuumPoints& continuumFrom(const std::vector<SpectrumPoint>& list) {
  static ContinuumPoints continuum;
  continuum.count = static_cast<int>(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    continuum.wavelength[i] = list[i].wavelength;
    continuum.flux[i] = list[i].flux;
  }
  return continuum;
}

std::vector<float> dividedFluxes(std::vector<SpectrumPoint> points,
                                 const std::vector<SpectrumPoint>& continuum) {
  divideByContinuum(points.data(), static_cast<int>(points.size()), continuumFrom(continuum));
  std::vector<float> fluxes;
  for (const SpectrumPoint& p : points) fluxes.push_back(p.flux);
  return fluxes;
}

TEST(DivideByContinuum, SegmentsAndTheirExtensions) {
  // Continuum 2 at 10, 4 at 20, 4 at 30: the first segment rises by 0.2 per angstrom, and
  // goes on rising left of 10; the last is flat.
  const std::vector<SpectrumPoint> continuum = {{10, 2}, {20, 4}, {30, 4}};
  const std::vector<SpectrumPoint> points = {{5, 1}, {10, 1}, {15, 3}, {20, 8}, {25, 2}, {40, 4}};
  EXPECT_THAT(dividedFluxes(points, continuum),
              testing::ElementsAre(1.0f, 0.5f, 1.0f, 2.0f, 0.5f, 1.0f));
}

TEST(DivideByContinuum, SeveralContinuumPointsBetweenTwoSpectrumPoints) {
  // Mouse insertions can put three continuum points between 1.0 and 1.5; the point at 1.5
  // belongs to the segment from 1.2 to 2, not to the steep one from 1.0 to 1.1.
  const std::vector<SpectrumPoint> continuum = {{0, 1}, {1, 1}, {1.1f, 10}, {1.2f, 2}, {2, 2}};
  EXPECT_THAT(dividedFluxes({{0.5f, 3}, {1.5f, 4}, {3, 6}}, continuum),
              testing::ElementsAre(3.0f, 2.0f, 3.0f));
}

TEST(DivideByContinuum, NoQuotientIsInfiniteOrNaN) {
  // A first segment of no width extends flat from its first point; where the continuum is 0, or
  // so small that the quotient overflows, the flux stays.
  EXPECT_THAT(dividedFluxes({{0, 8}, {1, 8}, {2, 8}, {3, 8}}, {{1, 2}, {1, 4}, {3, 4}}),
              testing::ElementsAre(4.0f, 4.0f, 2.0f, 2.0f));
  EXPECT_THAT(dividedFluxes({{0, 5}, {1, 5}, {2, 5}}, {{0, 1}, {2, -1}}),
              testing::ElementsAre(5.0f, 5.0f, -5.0f));
  EXPECT_THAT(dividedFluxes({{0, 1e30f}, {1, 3}}, {{0, 1e-30f}, {1, 1e-30f}}),
              testing::ElementsAre(1e30f, testing::FloatEq(3e30f)));
  // A last segment of no width: flat from the last point.
  EXPECT_THAT(dividedFluxes({{2, 6}, {4, 8}}, {{1, 2}, {3, 4}, {3, 8}}),
              testing::ElementsAre(2.0f, 1.0f));
}

TEST(DivideByContinuum, FewerThanTwoPointsChangeNothing) {
  EXPECT_THAT(dividedFluxes({{1, 3}, {2, 4}}, {}), testing::ElementsAre(3.0f, 4.0f));
  EXPECT_THAT(dividedFluxes({{1, 3}, {2, 4}}, {{1, 2}}), testing::ElementsAre(3.0f, 4.0f));
}

TEST(Rectification, EveryUneditedContinuumPointReadsOne) {
  // A noisy spectrum with a sloping continuum, from a fixed generator.
  std::vector<SpectrumPoint> points(2000);
  unsigned state = 12345;
  for (size_t i = 0; i < points.size(); ++i) {
    state = state * 1103515245u + 12345u;
    const double noise = static_cast<double>((state >> 8) % 1000) / 1000.0;
    points[i] = {static_cast<float>(3800 + 0.4 * i),
                 static_cast<float>(1.0 + 0.0005 * i + 0.05 * noise - 0.3 * (i % 200 == 0))};
  }
  auto continuum = std::make_unique<ContinuumPoints>();
  buildContinuum(points.data(), static_cast<int>(points.size()), *continuum);
  ASSERT_GT(continuum->count, 2);
  divideByContinuum(points.data(), static_cast<int>(points.size()), *continuum);
  int k = 0;
  for (const SpectrumPoint& p : points) {
    EXPECT_TRUE(std::isfinite(p.flux));
    if (k < continuum->count && p.wavelength == continuum->wavelength[k]) {
      EXPECT_FLOAT_EQ(p.flux, 1.0f) << p.wavelength;
      ++k;
    }
  }
  EXPECT_EQ(k, continuum->count);
}

}  // namespace
