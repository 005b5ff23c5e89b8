// Spectra with more points than the arrays hold: compared whole where the grid needs them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "classify/classification_run.h"
#include "classify/resample.h"
#include "classify/standard_spectrum.h"

namespace fs = std::filesystem;

namespace {

// Two dips, at 3933.7 and 4340.5 angstrom, give the lag search something to line up. The sine,
// with a period of about 13 angstrom, keeps the flux changing between them, so that a wrongly
// chosen neighbour shows anywhere on the grid.
double starFlux(double w) {
  return 1.0 - 0.4 * std::exp(-0.5 * std::pow((w - 3933.7) / 3.0, 2)) -
         0.3 * std::exp(-0.5 * std::pow((w - 4340.5) / 4.0, 2)) + 0.05 * std::sin(w / 2.1);
}

struct Points {
  std::vector<float> x;
  std::vector<float> y;
};

// Points every `step` angstrom from `first` to `last` as "%.2f %.6f" lines write them, and the
// text of those lines.
Points evenPoints(double first, double last, double step, std::string& text) {
  Points points;
  char line[64];
  for (long i = 0;; ++i) {
    // Each wavelength is computed from its index, so rounding does not add up over tens of
    // thousands of steps. The 1e-9 below keeps a last point that lands just above `last`: 3700 to
    // 4700 by 0.02 gives 50001 points.
    const double w = first + static_cast<double>(i) * step;
    if (w > last + 1e-9) break;
    std::snprintf(line, sizeof line, "%.2f %.6f\n", w, starFlux(w));
    text += line;
    float wf, ff;
    // The floats are taken from the printed line and not from w, because the reader sees only the
    // two and six decimals written there. With a step of 0.015 the printed wavelengths are
    // unevenly spaced, and the points must be too.
    std::sscanf(line, "%f %f", &wf, &ff);
    points.x.push_back(wf);
    points.y.push_back(ff);
  }
  return points;
}

class WholeSpectrum : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "korva-whole-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // mkdtemp replaces the XXXXXX in place, so the folder's name is known only after the call.
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // a test reads it. It creates no folders: one named in `name` must already exist.
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
  }

  fs::path dir;
};

// Read through the fixed arrays, the grid samples are those of all the points.
TEST_F(WholeSpectrum, AscendingSpectraGiveTheSamplesOfAllTheirPoints) {
  struct Case {
    const char* what;
    double first, last, step;
  };
  const Case cases[] = {
      {"0.02 angstrom over the grid and beyond, a point at 3800.00", 3700.0, 4700.0, 0.02},
      {"ending within the grid", 3790.0, 4400.0, 0.02},
      {"starting within the grid", 3900.01, 4700.0, 0.015},
      {"far wider than the grid", 3000.0, 7000.0, 0.05},
  };
  auto spectrum = std::make_unique<ComparisonSpectrum>();
  auto fromFile = std::make_unique<GridSamples>();
  auto fromAll = std::make_unique<GridSamples>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text;
    const Points all = evenPoints(c.first, c.last, c.step, text);
    // A file that fitted into the arrays would be kept point by point, and the comparison below
    // would show nothing.
    ASSERT_GT(all.x.size(), static_cast<std::size_t>(kMaxComparisonPoints));
    write("fine.txt", text);
    const ComparisonRead read = readComparisonSpectrum((dir / "fine.txt").c_str(), *spectrum);
    ASSERT_TRUE(read.opened);
    EXPECT_FALSE(read.overflowed);
    const GridCoverage got =
        resampleToGrid(spectrum->wavelength, spectrum->flux, spectrum->count, *fromFile,
                       kGridStartAngstrom, kGridEndAngstrom, kGridStepAngstrom);
    const GridCoverage want =
        resampleToGrid(all.x.data(), all.y.data(), static_cast<int>(all.x.size()), *fromAll,
                       kGridStartAngstrom, kGridEndAngstrom, kGridStepAngstrom);
    EXPECT_EQ(got.gridCount, want.gridCount);
    EXPECT_EQ(got.firstComputed, want.firstComputed);
    EXPECT_EQ(got.lastComputed, want.lastComputed);
    for (int k = 0; k < kGridSampleCapacity; ++k) {
      // Equality is exact because a grid sample comes from the points around it: if the reader
      // kept those, the same arithmetic runs on the same floats. The loop covers the whole
      // capacity, so the filled samples beyond the computed ones are compared too.
      ASSERT_EQ(fromFile->value[k], fromAll->value[k]) << k;
    }
  }
}

// Over the arrays' size and not in ascending order: the first points, and it is said.
TEST_F(WholeSpectrum, OtherOrdersKeepTheFirstPointsAndSaySo) {
  std::string text;
  evenPoints(3700.0, 4700.0, 0.02, text);
  // The single point at 4650 before the one at 3700 breaks the ascending order; the rest of the
  // file still ascends.
  write("fine.txt", "4650.00 1.0\n" + text);
  auto spectrum = std::make_unique<ComparisonSpectrum>();
  const ComparisonRead read = readComparisonSpectrum((dir / "fine.txt").c_str(), *spectrum);
  EXPECT_TRUE(read.overflowed);
  EXPECT_EQ(spectrum->count, kMaxComparisonPoints);
}

// A star at 0.02 angstrom (50000 points) against itself at 0.9 angstrom, either way round.
TEST_F(WholeSpectrum, AFinelySampledStarMatchesItselfAsStandardAndAsInput) {
  std::string fine, coarse, other;
  evenPoints(3700.0, 4700.0, 0.02, fine);
  evenPoints(3700.0, 4700.0, 0.9, coarse);
  // The same star with its features 40 angstrom towards shorter wavelengths, the first dip at
  // 3893.7. The lag search reaches 20 samples of 0.5 angstrom, 10 in all, so no lag can bring it
  // into line.
  for (double w = 3700.0; w <= 4700.0; w += 0.9) {
    char line[64];
    std::snprintf(line, sizeof line, "%.2f %.6f\n", w, starFlux(w + 40.0));
    other += line;
  }
  fs::create_directories(dir / "standards");
  write("standards/fine.rec", fine);
  write("standards/coarse.rec", coarse);
  write("standards/other.rec", other);
  write("fine.rec", fine);
  write("coarse.rec", coarse);
  struct Case {
    const char* input;
    const char* list;
    const char* best;
  };
  // The wrong star is listed first in both runs, so the right answer is index 1 and can't come
  // from simply taking the first standard.
  for (const Case& c : {Case{"coarse.rec", "other.rec fine.rec\n", "fine.rec"},
                        Case{"fine.rec", "other.rec coarse.rec\n", "coarse.rec"}}) {
    SCOPED_TRACE(c.input);
    // The input ends in .rec, so the run takes its standards from stan.rec, which is written anew
    // for each case.
    write("stan.rec", c.list);
    const AutoRun run =
        runAutoClassification((dir / c.input).string(), dir.string(), (dir / "standards").string());
    ASSERT_EQ(run.failure, RunFailure::None);
    EXPECT_FALSE(run.inputCut);
    const Classification& result = run.classification;
    ASSERT_EQ(result.ranking.best, 1);
    EXPECT_EQ(result.entries[1].name, c.best);
    // The difference is small but not 0: between points 0.9 angstrom apart the flux is
    // interpolated along straight lines, which cut the curves that the fine spectrum follows.
    EXPECT_LT(result.entries[1].value, 0.002f);
    EXPECT_EQ(result.entries[1].lag, 0);
    EXPECT_FALSE(result.standards[1].cut);
  }
}

}  // namespace
