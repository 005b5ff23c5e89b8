// The whole run on small fixtures in a temporary directory: the report byte for byte, the
// results, the skipped standards and the failures that stop the run.
#include "classify/classification_run.h"
#include "classify/whole_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A flat spectrum from 3700 to 4700 angstrom every angstrom.
std::string flatSpectrum(double flux) {
  std::string text = "# flat\n";
  char line[40];
  for (int w = 3700; w <= 4700; ++w) {
    std::snprintf(line, sizeof line, "%d %.4f\n", w, flux);
    text += line;
  }
  return text;
}

std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ClassificationRun : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "korva-classify-run-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    fs::create_directory(dir / "standards");
    write("standards/wide.rec", flatSpectrum(1.5));
    write("standards/low.rec", flatSpectrum(0.75));
    write("standards/high.rec", flatSpectrum(1.25));
    write("stan.rec", "wide.rec\nlow.rec high.rec\n");
    write("star.rec", flatSpectrum(1.0));
  }
  void TearDown() override { fs::remove_all(dir); }

  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
  }

  AutoRun run(const std::string& input) {
    return runAutoClassification((dir / input).string(), dir.string(),
                                 (dir / "standards").string());
  }

  fs::path dir;
};

// Program 1.0 against flat standards: every lag of -20 (fewest terms), differences 0.5, 0.25,
// 0.25 over 1601 of 1621 samples.
TEST_F(ClassificationRun, ReportAndResultsOfThreeStandards) {
  const AutoRun result = run("star.rec");
  ASSERT_EQ(result.failure, RunFailure::None);
  EXPECT_EQ(contentsOf(dir / "star.acor"),
            "autoclass output for: star.rec\n"
            "            wide.rec 0.496906 -20\n"
            "             low.rec 0.248453 -20\n"
            "            high.rec 0.248453 -20\n");
  EXPECT_EQ(result.bestPath, (dir / "standards" / "low.rec").string());  // first of two equal
  EXPECT_EQ(result.secondPath, (dir / "standards" / "high.rec").string());
  EXPECT_EQ(fs::path(result.reportPath), dir / "star.acor");
}

TEST_F(ClassificationRun, NormalisedInputUsesItsListAndReport) {
  write("stan.nor", "high.rec");
  write("star.nor", flatSpectrum(1.0));
  const AutoRun result = run("star.nor");
  ASSERT_EQ(result.failure, RunFailure::None);
  EXPECT_EQ(contentsOf(dir / "star.acon"),
            "autoclass output for: star.nor\n            high.rec 0.248453 -20\n");
  EXPECT_TRUE(result.secondPath.empty());  // a single standard has no runner-up
}

// Which standard is compared does not depend on the ones before it: a standard that covers
// only part of the grid scores the same after any other.
TEST_F(ClassificationRun, EachFigureDependsOnItsStandardAlone) {
  std::string part = "# part\n";
  for (int w = 3900; w <= 4500; ++w) part += std::to_string(w) + " 1.25\n";
  write("standards/part.rec", part);
  write("stan.rec", "part.rec\n");
  run("star.rec");
  const std::string alone = contentsOf(dir / "star.acor");
  write("stan.rec", "wide.rec part.rec\n");
  run("star.rec");
  const std::string afterWide = contentsOf(dir / "star.acor");
  EXPECT_EQ(afterWide.substr(afterWide.rfind("part.rec")), alone.substr(alone.rfind("part.rec")));
}

TEST_F(ClassificationRun, UnusableStandardsAreSkippedAndNamed) {
  write("standards/one.rec", "4000 1.0\n");
  write("standards/red.rec", "5000 1.0\n5001 1.0\n");
  write("stan.rec", "missing.rec one.rec red.rec high.rec\n");
  const AutoRun result = run("star.rec");
  ASSERT_EQ(result.failure, RunFailure::None);
  const auto& standards = result.classification.standards;
  ASSERT_EQ(standards.size(), 4u);
  EXPECT_EQ(standards[0].status, StandardStatus::CannotOpen);
  EXPECT_EQ(standards[1].status, StandardStatus::TooFewPoints);
  EXPECT_EQ(standards[2].status, StandardStatus::OutsideGrid);
  EXPECT_EQ(standards[3].status, StandardStatus::Compared);
  EXPECT_EQ(contentsOf(dir / "star.acor"),
            "autoclass output for: star.rec\n            high.rec 0.248453 -20\n");
}

TEST_F(ClassificationRun, EmptyListWritesTheHeaderAndGivesNoResult) {
  write("stan.rec", "\n");
  const AutoRun result = run("star.rec");
  ASSERT_EQ(result.failure, RunFailure::None);
  EXPECT_EQ(contentsOf(dir / "star.acor"), "autoclass output for: star.rec\n");
  EXPECT_TRUE(result.bestPath.empty());
}

TEST_F(ClassificationRun, FailuresStopTheRunAndKeepTheOldReport) {
  write("star.acor", "old report\n");
  write("short.rec", "4000 1.0\n");
  write("blue.rec", "3000 1.0\n3805 1.0\n");
  struct Case {
    const char* what;
    const char* input;
    RunFailure failure;
    const char* failedName;
  };
  const Case cases[] = {
      {"input missing", "absent.rec", RunFailure::InputUnreadable, "absent.rec"},
      {"input of one point", "short.rec", RunFailure::InputTooShort, "short.rec"},
      {"input ending within the first 10 angstrom", "blue.rec", RunFailure::InputOutsideGrid,
       "blue.rec"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AutoRun result = run(c.input);
    EXPECT_EQ(result.failure, c.failure);
    EXPECT_EQ(fs::path(result.failedPath).filename(), c.failedName);
    EXPECT_TRUE(result.bestPath.empty());
  }
  fs::remove(dir / "stan.rec");
  AutoRun result = run("star.rec");
  EXPECT_EQ(result.failure, RunFailure::ListUnreadable);
  EXPECT_EQ(fs::path(result.failedPath), dir / "stan.rec");
  EXPECT_EQ(contentsOf(dir / "star.acor"), "old report\n");

  // A list larger than any list of standards (a sparse file) is not read into memory.
  write("stan.rec", "low.rec\n");
  fs::resize_file(dir / "stan.rec", kLargestStandardsList + 1);
  result = run("star.rec");
  EXPECT_EQ(result.failure, RunFailure::ListUnreadable);
  EXPECT_EQ(contentsOf(dir / "star.acor"), "old report\n");

  // A report that cannot be replaced (a directory stands in its place) stops the run too.
  write("stan.rec", "low.rec\n");
  write("star.nor", flatSpectrum(1.0));
  write("stan.nor", "low.rec\n");
  fs::create_directories(dir / "star.acon" / "kept");
  result = run("star.nor");
  EXPECT_EQ(result.failure, RunFailure::ReportUnwritable);
  EXPECT_EQ(fs::path(result.failedPath), dir / "star.acon");
  EXPECT_EQ(result.failedReason, "It is not a regular file, so it is left as it is.");
  EXPECT_TRUE(result.bestPath.empty());
  EXPECT_TRUE(fs::is_directory(dir / "star.acon" / "kept"));
}

// Fluxes in other units than the standards' would make the faintest standard the result: the
// run refuses the input by the levels and keeps the old report.
TEST_F(ClassificationRun, FluxesFarFromTheStandardsAreRefusedByTheirLevel) {
  write("star.acor", "old report\n");
  for (const char* flux : {"3.2e-14", "4000"}) {
    SCOPED_TRACE(flux);
    std::string text;
    for (int w = 3700; w <= 4700; ++w) text += std::to_string(w) + " " + flux + "\n";
    write("star.rec", text);
    const AutoRun result = run("star.rec");
    EXPECT_EQ(result.failure, RunFailure::InputOutOfLine);
    EXPECT_EQ(fs::path(result.failedPath), dir / "star.rec");
    EXPECT_FLOAT_EQ(result.fluxLevel.programLevel, std::stof(flux));
    EXPECT_FLOAT_EQ(result.fluxLevel.standards.lowest, 0.75f);
    EXPECT_FLOAT_EQ(result.fluxLevel.standards.highest, 1.5f);
    EXPECT_TRUE(result.bestPath.empty());
    EXPECT_EQ(contentsOf(dir / "star.acor"), "old report\n");
  }
}

}  // namespace

// FITS standards are read like text ones: a list that names the FITS twin of a text standard
// gives that standard's figure and lag, and the other lines stay as they were.
TEST(ClassificationRunFits, MixedListGivesTheFiguresOfTheAllTextList) {
  std::string pattern = (fs::temp_directory_path() / "korva-classify-fits-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  const fs::path demo = fs::path(KORVA_SOURCE_DIR) / "data" / "demo";
  fs::create_directory(dir / "standards");
  fs::copy_file(demo / "g2v_demo.txt", dir / "standards" / "g2v.txt");
  fs::copy_file(demo / "fits" / "g2v_table_rows.fits", dir / "standards" / "g2v_rows.fits");
  fs::copy_file(demo / "fits" / "g2v_image_linear.fits.gz", dir / "standards" / "g2v_image.gz");
  fs::copy_file(demo / "a0v_demo.txt", dir / "standards" / "a0v.txt");
  fs::copy_file(demo / "f5v_demo.txt", dir / "star.rec");

  const auto figures = [&](const char* list) {
    std::ofstream(dir / "stan.rec", std::ios::binary) << list;
    const AutoRun run = runAutoClassification((dir / "star.rec").string(), dir.string(),
                                              (dir / "standards").string());
    EXPECT_EQ(run.failure, RunFailure::None) << list;
    std::vector<std::pair<float, int>> out;
    for (const ReportEntry& e : run.classification.entries) out.emplace_back(e.value, e.lag);
    return out;
  };
  const auto text = figures("g2v.txt a0v.txt\n");
  ASSERT_EQ(text.size(), 2u);
  EXPECT_EQ(figures("g2v_rows.fits a0v.txt\n"), text);
  EXPECT_EQ(figures("g2v_image.gz a0v.txt\n"), text);
  fs::remove_all(dir);
}
