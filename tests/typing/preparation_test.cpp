#include "typing/preparation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/typing/typing_fixture.h"
#include "typing/log_grid.h"
#include "tools/reference_build.h"
#include "typing/typing_engine.h"

namespace {

GridSpectrum preparedAt(const TestSpectrum& s, double rvKms) {
  GridSpectrum g = resampleToGrid(s.wavelength.data(), s.flux.data(),
                                  static_cast<int>(s.flux.size()), rvKms);
  divideByContinuum(g);
  return g;
}

// The prepared value at the grid sample nearest `angstrom`.
float at(const GridSpectrum& g, double angstrom) {
  // The grid is even in ln wavelength, so the index is the logarithm of the ratio to the start,
  // divided by the step. The wavelength must lie on the grid.
  int i = static_cast<int>(std::lround(std::log(angstrom / kTypingStartAngstrom) / kTypingLnStep));
  return g.value[i];
}

}  // namespace

// Pixels left out by an archive's mask leave a gap that is not bridged by a line; a coarsely
// sampled input is no gap.
TEST(PreparationTest, AGapInTheInputIsNotBridged) {
  for (const double step : {0.5, 6.0}) {
    std::vector<float> w, f;
    for (double x = 3700.0; x <= 4700.0; x += step) {
      if (x > 3930.0 && x < 3940.0) continue;  // the masked core
      w.push_back(static_cast<float>(x));
      f.push_back(1.0f);
    }
    GridSpectrum g = resampleToGrid(w.data(), f.data(), static_cast<int>(w.size()), 0.0);
    for (int i = 0; i < kTypingPixels; ++i) {
      const double lambda = typingWavelength(i);
      const bool inGap = lambda > 3930.0 && lambda < 3940.0;
      const bool bridged = step > 1.0;  // a 10 A gap is under four of these steps
      EXPECT_EQ(g.valid[i] != 0, !inGap || bridged) << step << " " << lambda;
    }
  }
}

TEST(PreparationTest, FindsAKnownShiftWithin5Kms) {
  TestSpectrum rest = syntheticStar(metalLines(1), 0.0, 0.0, 2.5);
  GridSpectrum reference = preparedAt(rest, 0.0);
  for (double rv : {-480.0, -137.0, 0.0, 23.0, 311.0}) {
    GridSpectrum moved = preparedAt(syntheticStar(metalLines(1), 0.0, rv, 2.5), 0.0);
    EXPECT_NEAR(crossCorrelate(moved, reference.value.data()).rvKms, rv, 5.0) << rv;
  }
}

TEST(PreparationTest, AHotStarsContinuumLeavesItsBalmerLinesAndNotItsSlope) {
  // Steep blue slope and broad, deep Balmer lines, as in a B star.
  std::vector<std::array<double, 3>> balmer = {
      {3889.0, 0.5, 8}, {3970.1, 0.5, 9}, {4101.7, 0.55, 10}, {4340.5, 0.55, 11}};
  GridSpectrum g = preparedAt(syntheticStar(balmer, -4.0), 0.0);
  EXPECT_NEAR(at(g, 4030.0), 1.0, 0.03);
  EXPECT_NEAR(at(g, 4220.0), 1.0, 0.03);
  EXPECT_NEAR(at(g, 4520.0), 1.0, 0.03);
  // The line's centre is at exp(-0.55) = 0.58 of the continuum; 0.68 leaves room for a fit that
  // dips a little into the wide wings.
  EXPECT_LT(at(g, 4101.7), 0.68);
  EXPECT_LT(at(g, 4340.5), 0.68);
}

TEST(PreparationTest, AnMStarsContinuumLeavesItsBandsAndLinesAndNotItsSlope) {
  // Steep red slope, crowded strong lines and a band head at 4584 degrading to the blue.
  std::vector<std::array<double, 3>> lines = metalLines(3);
  for (auto& line : lines) line[1] *= 2.0;
  TestSpectrum s = syntheticStar(lines, 6.0);
  for (std::size_t i = 0; i < s.flux.size(); ++i)
    if (s.wavelength[i] > 4530.0 && s.wavelength[i] < 4584.0)
      s.flux[i] *= static_cast<float>(1.0 - 0.3 * (s.wavelength[i] - 4530.0) / 54.0);
  GridSpectrum g = preparedAt(s, 0.0);
  // The maximum over 200 samples picks the gaps between lines. Before the division the slope alone
  // makes the flux at 4610 A about 3.2 times that at 3800 A.
  double blue = 0, red = 0;
  for (int i = 0; i < 200; ++i) {
    blue = std::max(blue, static_cast<double>(g.value[i]));
    red = std::max(red, static_cast<double>(g.value[kTypingPixels - 460 + i]));
  }
  EXPECT_NEAR(blue / red, 1.0, 0.05);  // the slope is gone
  EXPECT_LT(at(g, 4580.0), 0.85 * red);  // the band stays
  EXPECT_LT(at(g, lines[10][0]), 0.8 * red);  // and so do the lines
}

TEST(PreparationTest, FindsAKnownResolutionWithin10Percent) {
  // A small library of synthetic stars at 2.5 A, and one of them seen at other resolutions.
  ReferenceLibrary library;
  library.fwhmAngstrom = 2.5;
  for (int star = 0; star < 8; ++star) {
    TestSpectrum s = syntheticStar(metalLines(star), 0.0, 0.0, 2.5);
    std::vector<float> prepared;
    std::string error;
    ASSERT_TRUE(prepareReferenceSpectrum(s.wavelength.data(), s.flux.data(),
                                         static_cast<int>(s.flux.size()), prepared, error));
    library.stars.push_back({"s" + std::to_string(star), "G2 V", {42, 5}, 5800, 4.4, 0.0});
    library.spectra.insert(library.spectra.end(), prepared.begin(), prepared.end());
  }
  prepareLevels(library);
  for (double fwhm : {1.0, 2.5, 4.0, 5.5}) {
    TestSpectrum s = syntheticStar(metalLines(4), 0.0, 0.0, fwhm);
    TypingResult r =
        typeSpectrum(s.wavelength.data(), s.flux.data(), static_cast<int>(s.flux.size()), library);
    ASSERT_TRUE(r.typed()) << r.reason;
    EXPECT_NEAR(r.fwhmAngstrom, fwhm, 0.1 * fwhm);
    EXPECT_EQ(library.stars[r.nearest.front().star].file, "s4");
  }
}
