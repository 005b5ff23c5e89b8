// A grid point that falls exactly on a wavelength of the spectrum, at the start of the grid.
#include "classify/resample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "classify/matching.h"

namespace {

struct Spectrum {
  std::vector<float> x;
  std::vector<float> y;
};

GridCoverage resample(const Spectrum& s, GridSamples& samples) {
  return resampleToGrid(s.x.data(), s.y.data(), static_cast<int>(s.x.size()), samples,
                        kGridStartAngstrom, kGridEndAngstrom, kGridStepAngstrom);
}

// A flux with lines, one point every angstrom from `first` to 4700, each wavelength moved by
// `shift` and keeping its flux; the first point is a dropout at 0, as at a detector's edge.
Spectrum wavyStar(double first, double shift) {
  Spectrum s;
  for (double w = first; w <= 4700.0; w += 1.0) {
    s.x.push_back(static_cast<float>(w + shift));
    s.y.push_back(static_cast<float>(1.0 + 0.3 * std::sin(w / 3.7) + 0.1 * std::cos(w / 1.3)));
  }
  s.y.front() = 0.0f;
  return s;
}

}  // namespace

// A sample at 3800.00 past the first pair (as in every Pickles file, 5 angstrom apart): grid
// point 0 takes that sample's flux, not an extrapolation from the first pair far below.
TEST(ResampleExactHit, SampleAtTheGridStartIsTaken) {
  const Spectrum s{{3700.0f, 3750.0f, 3800.0f, 3805.0f, 4700.0f}, {1.0f, 2.0f, 0.83f, 0.9f, 1.0f}};
  auto samples = std::make_unique<GridSamples>();
  const GridCoverage coverage = resample(s, *samples);
  EXPECT_EQ(coverage.firstComputed, 0);
  EXPECT_EQ(samples->value[0], 0.83f);
  EXPECT_FLOAT_EQ(samples->value[1], 0.83f + 0.07f * 0.5f / 5.0f);
}

// A copy moved by exactly -1.5 angstrom (so that one of its wavelengths is 3800.00) is the
// original three samples towards shorter wavelengths: lag -3, no difference.
TEST(ResampleExactHit, CopyShiftedOntoTheGridStartMatchesItsOriginal) {
  const Spectrum original = wavyStar(3700.5, 0.0);
  const Spectrum copy = wavyStar(3700.5, -1.5);
  auto program = std::make_unique<GridSamples>();
  auto standard = std::make_unique<GridSamples>();
  const int n = resample(original, *program).gridCount;
  resample(copy, *standard);
  const int lag = findBestLag(*program, *standard, n);
  EXPECT_EQ(lag, -3);
  EXPECT_EQ(rmsDifference(*program, *standard, n, lag), 0.0f);
}
