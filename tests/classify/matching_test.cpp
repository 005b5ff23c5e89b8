// The grid, the resampler, the lag search and the difference, on small made-up spectra.
#include "classify/matching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "classify/resample.h"
#include "classify/standard_spectrum.h"

namespace {

struct Spectrum {
  std::vector<float> x;
  std::vector<float> y;
};

// Points every `step` angstrom from first to last (inclusive), flux f(wavelength).
template <typename Flux>
Spectrum evenSpectrum(double first, double last, double step, Flux f) {
  Spectrum s;
  for (double w = first; w <= last + 1e-9; w += step) {
    s.x.push_back(static_cast<float>(w));
    s.y.push_back(static_cast<float>(f(w)));
  }
  return s;
}

std::unique_ptr<GridSamples> samplesFilledWith(float value) {
  auto samples = std::make_unique<GridSamples>();
  std::fill(std::begin(samples->value), std::end(samples->value), value);
  return samples;
}

GridCoverage resample(const Spectrum& s, GridSamples& samples) {
  return resampleToGrid(s.x.data(), s.y.data(), static_cast<int>(s.x.size()), samples,
                        kGridStartAngstrom, kGridEndAngstrom, kGridStepAngstrom);
}

double linear(double w) {
  return 1.0 + (w - 3700.0) / 1000.0;
}

TEST(Resample, GridCountFirstAndLastComputedSample) {
  struct Case {
    const char* what;
    double first;
    double last;
    int gridCount;
    int firstComputed;
  };
  const Case cases[] = {
      {"3700 to 4700 covers the grid", 3700.0, 4700.0, 1621, 0},
      {"ends at 4600.2", 3700.0, 4600.2, 1601, 0},
      {"starts exactly at 3800", 3800.0, 4700.0, 1621, 1},
      {"starts at 3801.2", 3801.2, 4700.0, 1621, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Spectrum s = evenSpectrum(c.first, c.last, 1.0, linear);
    if (s.x.back() != static_cast<float>(c.last)) {  // the exact last wavelength of the case
      s.x.push_back(static_cast<float>(c.last));
      s.y.push_back(static_cast<float>(linear(c.last)));
    }
    auto samples = samplesFilledWith(-99.0f);
    const GridCoverage coverage = resample(s, *samples);
    EXPECT_EQ(coverage.gridCount, c.gridCount);
    EXPECT_EQ(coverage.firstComputed, c.firstComputed);
    EXPECT_EQ(coverage.lastComputed, c.gridCount);  // one beyond the last grid point in reach
    // A straight line is interpolated and extrapolated exactly.
    const int last = coverage.lastComputed;
    EXPECT_NEAR(samples->value[last], linear(3800.0 + 0.5 * last), 1e-5);
    EXPECT_NEAR(samples->value[c.firstComputed], linear(3800.0 + 0.5 * c.firstComputed), 1e-5);
    // Samples not computed take the nearest computed value, never what the array held.
    for (int k = 0; k < c.firstComputed; ++k)
      EXPECT_EQ(samples->value[k], samples->value[c.firstComputed]);
    for (int k = last + 1; k < kGridSampleCapacity; ++k)
      ASSERT_EQ(samples->value[k], samples->value[last]) << k;
  }
}

// x[1] = 3800 = grid start: the first grid point is bracketed by x[0] < 3800 <= x[1] and takes
// y[1] (ResampleExactHit shows it where an extrapolation would differ); the next grid point finds
// x[1] < 3800.5 <= x[2].
TEST(Resample, GridStartEqualToALaterWavelength) {
  const Spectrum s{{3799.0f, 3800.0f, 3801.0f, 3802.0f, 4700.0f}, {2.0f, 4.0f, 8.0f, 16.0f, 16.0f}};
  auto samples = samplesFilledWith(0.0f);
  const GridCoverage coverage = resample(s, *samples);
  EXPECT_EQ(coverage.firstComputed, 0);
  EXPECT_FLOAT_EQ(samples->value[0], 4.0f);  // y[1]
  EXPECT_FLOAT_EQ(samples->value[1], 6.0f);  // halfway from 4 to 8
  EXPECT_FLOAT_EQ(samples->value[3], 12.0f);
}

// What a standard's samples hold does not depend on the standard resampled before it.
TEST(Resample, SamplesDoNotCarryTheLastStandard) {
  const Spectrum wide = evenSpectrum(3700.0, 4700.0, 1.0, [](double) { return 5.0; });
  const Spectrum narrow = evenSpectrum(3900.0, 4500.0, 1.0, linear);
  auto afterWide = samplesFilledWith(0.0f);
  resample(wide, *afterWide);
  resample(narrow, *afterWide);
  auto alone = samplesFilledWith(-1.0f);
  resample(narrow, *alone);
  for (int k = 0; k < kGridSampleCapacity; ++k) ASSERT_EQ(afterWide->value[k], alone->value[k]);
  EXPECT_NEAR(alone->value[0], linear(3900.5), 1e-5);  // sample 201, the first computed
}

TEST(Resample, NothingComputedOutsideTheGrid) {
  const Spectrum red = evenSpectrum(4800.0, 5200.0, 1.0, linear);
  auto samples = samplesFilledWith(3.0f);
  const GridCoverage coverage = resample(red, *samples);
  EXPECT_EQ(coverage.lastComputed, -1);
  EXPECT_EQ(samples->value[0], 0.0f);
  EXPECT_EQ(samples->value[kGridSampleCapacity - 1], 0.0f);
}

// A spectrum far below the grid stops trimming once nothing of the grid is left (a float end
// stepped down without a limit would stop moving and never end).
TEST(Resample, FarBelowTheGridEnds) {
  const Spectrum s{{-3.0e30f, -2.0e30f}, {1.0f, 1.0f}};
  auto samples = samplesFilledWith(3.0f);
  const GridCoverage coverage = resample(s, *samples);
  EXPECT_EQ(coverage.gridCount, -1);
  EXPECT_EQ(coverage.lastComputed, -1);
}

// Program samples with dips, so that every shift shows.
std::unique_ptr<GridSamples> dippedSamples(int shift) {
  auto samples = samplesFilledWith(0.0f);
  for (int k = 0; k < kGridSampleCapacity; ++k) {
    const double at = k + shift;
    samples->value[k] = static_cast<float>(1.0 - 0.6 * std::exp(-std::pow((at - 400) / 6.0, 2)) -
                                           0.4 * std::exp(-std::pow((at - 1100) / 9.0, 2)));
  }
  return samples;
}

TEST(Matching, LagAndDifference) {
  const auto program = dippedSamples(0);
  struct Case {
    const char* what;
    int shift;  // s[k] = p[k + shift]
    int lag;
  };
  const Case cases[] = {{"equal", 0, 0},
                        {"moved three samples to shorter wavelengths", 3, -3},
                        {"moved five to longer", -5, 5},
                        {"moved the most", 20, -20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto standard = dippedSamples(c.shift);
    const int lag = findBestLag(*program, *standard, kGridPointCount);
    EXPECT_EQ(lag, c.lag);
    EXPECT_EQ(rmsDifference(*program, *standard, kGridPointCount, lag), 0.0f);
  }
}

TEST(Matching, DifferenceSkipsTwentySamplesAndDividesByN) {
  auto program = samplesFilledWith(1.0f);
  auto standard = samplesFilledWith(1.5f);
  for (int k = 0; k < kSkippedDifferenceSamples; ++k) standard->value[k] = 100.0f;
  // 1601 terms of 0.25, divided by all 1621.
  EXPECT_FLOAT_EQ(rmsDifference(*program, *standard, kGridPointCount, 0),
                  static_cast<float>(std::sqrt(1601 * 0.25 / 1621)));
  for (int n : {1, 20}) EXPECT_EQ(rmsDifference(*program, *standard, n, 0), 0.0f) << n;
}

// Large fluxes put every sum above 100000: the smallest sum still gives the lag (never a marker
// far outside the arrays). Negative lags have fewer terms, so a constant offset favours -20.
TEST(Matching, LagFoundWhenEverySumIsLarge) {
  auto program = samplesFilledWith(1000.0f);
  auto standard = samplesFilledWith(1200.0f);
  EXPECT_EQ(findBestLag(*program, *standard, kGridPointCount), -20);

  const auto dips = dippedSamples(0);
  const auto movedDips = dippedSamples(2);
  for (int k = 0; k < kGridSampleCapacity; ++k) {
    program->value[k] = 5000.0f * dips->value[k];
    standard->value[k] = 5000.0f * movedDips->value[k] + 100.0f;
  }
  const int lag = findBestLag(*program, *standard, kGridPointCount);
  EXPECT_GE(lag, -kMaxLag);
  EXPECT_LE(lag, kMaxLag);

  // Every sum overflows: no lag is better than another, and the difference is inf.
  std::fill(std::begin(program->value), std::end(program->value), 1e30f);
  std::fill(std::begin(standard->value), std::end(standard->value), -1e30f);
  EXPECT_EQ(findBestLag(*program, *standard, kGridPointCount), 0);
  EXPECT_TRUE(std::isinf(rmsDifference(*program, *standard, kGridPointCount, 0)));
}

}  // namespace

namespace {

// The lag search as the plain loop it stands for: each lag's sum in k ascending, the first of
// the smallest, 0 when none is finite.
int plainBestLag(const GridSamples& program, const GridSamples& standard, int n) {
  int best = 0;
  float bestSum = INFINITY;
  for (int lag = -kMaxLag; lag <= kMaxLag; ++lag) {
    float sum = 0.0f;
    for (int k = std::max(0, -lag); k < n; ++k) {
      const volatile float d = program.value[k] - standard.value[k + lag];
      sum += d * d;
    }
    if (sum < bestSum) {
      bestSum = sum;
      best = lag;
    }
  }
  return best;
}

// matchStandard gives the lag of the plain search and rmsDifference's bits at that lag.
void expectSameAsSeparateCalls(const GridSamples& program, const GridSamples& standard, int n) {
  const StandardMatch match = matchStandard(program, standard, n);
  const int lag = plainBestLag(program, standard, n);
  ASSERT_EQ(match.lag, lag) << "n " << n;
  ASSERT_EQ(std::bit_cast<std::uint32_t>(match.rms),
            std::bit_cast<std::uint32_t>(rmsDifference(program, standard, n, lag)))
      << "n " << n << " lag " << lag;
}

// Samples drawn over many binades around a level, so that any change of order shows.
std::unique_ptr<GridSamples> randomSamples(std::mt19937& random, float level, float binades) {
  std::uniform_real_distribution<float> spread(-1.0f, 1.0f);
  auto samples = std::make_unique<GridSamples>();
  for (float& value : samples->value)
    value = level + spread(random) * std::exp2(binades * spread(random));
  return samples;
}

TEST(Matching, OnePassGivesTheBitsOfTheSeparateCalls) {
  std::mt19937 random(41);
  struct Case {
    const char* what;
    float programLevel, standardLevel, binades;
    float poke;  // put at one standard sample when not 0
  };
  const Case cases[] = {
      {"noise around one", 1.0f, 1.0f, 4.0f, 0.0f},
      {"over many binades", 0.0f, 0.0f, 30.0f, 0.0f},
      {"offset standards", 1.0f, 3.0f, 2.0f, 0.0f},
      {"sums past the largest float", 0.0f, 0.0f, 70.0f, 0.0f},
      {"one inf sample", 1.0f, 1.0f, 3.0f, INFINITY},
      {"one NaN sample", 1.0f, 1.0f, 3.0f, NAN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const int n : {0, 1, 20, 21, 40, 57, 1600, 1621}) {
      for (int round = 0; round < 4; ++round) {
        const auto program = randomSamples(random, c.programLevel, c.binades);
        const auto standard = randomSamples(random, c.standardLevel, c.binades);
        if (c.poke != 0.0f) standard->value[(n + 7 * round) % (n + kMaxLag)] = c.poke;
        expectSameAsSeparateCalls(*program, *standard, n);
      }
    }
  }
  // Ties: constant spectra make every lag with all its terms equal, so the first must win.
  expectSameAsSeparateCalls(*samplesFilledWith(1.0f), *samplesFilledWith(1.0f), kGridPointCount);
  expectSameAsSeparateCalls(*samplesFilledWith(1.0f), *samplesFilledWith(0.5f), kGridPointCount);
}

// Real spectra from the survey folder against a set of real standards, when the folder is there.
TEST(Matching, OnePassGivesTheBitsOfTheSeparateCallsOnRealSpectra) {
  const char* env = std::getenv("KORVA_REALDATA");
  const std::filesystem::path folder =
      env != nullptr ? std::filesystem::path(env)
                     : std::filesystem::path(KORVA_SOURCE_DIR) / ".." / "shared" / "realdata";
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no realdata folder";
  std::vector<std::unique_ptr<GridSamples>> spectra;
  std::vector<int> counts;
  const auto read = std::make_unique<ComparisonSpectrum>();
  for (const char* library : {"miles", "jhc1984", "stelib", "pickles1998", "gunnstryker1983"}) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder / library)) {
      files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (std::size_t i = 0; i < files.size() && i < 60; i += 6) {
      ASSERT_TRUE(readComparisonSpectrum(files[i].c_str(), *read).opened) << files[i];
      auto samples = std::make_unique<GridSamples>();
      const GridCoverage coverage =
          resampleToGrid(read->wavelength, read->flux, read->count, *samples, kGridStartAngstrom,
                         kGridEndAngstrom, kGridStepAngstrom);
      spectra.push_back(std::move(samples));
      counts.push_back(coverage.gridCount);
    }
  }
  ASSERT_EQ(spectra.size(), 50u);
  for (std::size_t p = 0; p < spectra.size(); ++p) {
    for (std::size_t s = 0; s < spectra.size(); ++s) {
      expectSameAsSeparateCalls(*spectra[p], *spectra[s], counts[p]);
    }
  }
}

}  // namespace
