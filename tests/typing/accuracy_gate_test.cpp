// The accuracy gate, on the realdata collection (found from KORVA_REALDATA or beside the source
// tree as ../shared/realdata; skipped without it): the shipped libraries are what the tool
// makes from it, byte for byte; their figures on the development sets, each read from its file
// as korva-type reads it, are the reports docs/typing.md shows, and may not drop more than 3
// points below those they landed with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "classify/whole_file.h"
#include "tools/accuracy.h"
#include "tools/reference_build.h"

namespace fs = std::filesystem;

namespace {

std::string realdataFolder() {
  const char* env = std::getenv("KORVA_REALDATA");
  std::string folder = env != nullptr ? env : std::string(KORVA_SOURCE_DIR) + "/../shared/realdata";
  return fs::exists(folder + "/index.csv") ? folder : std::string();
}

const std::string kShipped = std::string(KORVA_SOURCE_DIR) + "/data/reference/";

std::string contents(const std::string& path) {
  std::string text;
  EXPECT_TRUE(readWholeFile(path, text)) << path;
  return text;
}

// The realdata collection read, or the test skipped without it.
class AccuracyGateTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = realdataFolder();
    if (folder.empty()) GTEST_SKIP() << "no realdata collection";
    ASSERT_TRUE(readRealSpectra(folder, spectra, error)) << error;
  }

  std::string folder;                 // the collection's folder
  std::vector<RealSpectrum> spectra;  // its index, read
  std::string error;
};

}  // namespace

TEST_F(AccuracyGateTest, TheShippedLibraryIsMadeAgainByteForByte) {
  ReferenceLibrary library;
  std::vector<std::string> skipped;
  buildReferenceLibrary(extendedEntries(folder, spectra), 2.5, library, skipped);
  EXPECT_TRUE(encodeReferenceLibrary(library) == contents(kShipped + "miles-o-stars.korvaref"))
      << "remake data/reference as its README says";
  buildReferenceLibrary(milesEntries(folder, spectra), 2.5, library, skipped);
  EXPECT_TRUE(encodeReferenceLibrary(library) == contents(kShipped + "miles.korvaref"))
      << "remake data/reference as its README says";
  const fs::path dir = fs::temp_directory_path() / ("korva-gate-" + std::to_string(getpid()));
  fs::create_directories(dir);
  ASSERT_TRUE(writeReferenceTypes(library, "miles.korvaref", dir.string(), error)) << error;
  EXPECT_EQ(contents((dir / "types.tsv").string()), contents(kShipped + "types.tsv"));
  fs::remove_all(dir);
}

TEST_F(AccuracyGateTest, TheShippedLibrariesMeasureAsDocumented) {
  struct Figure {
    const char* row;     // the report's row, set and method
    int column;          // 0, 1, 2 subclasses, 3 luminosity group
    double landed;       // percent, as the library landed
  };
  struct Shipped {
    const char* file;               // in data/reference
    std::vector<Figure> figures;    // that may not drop more than 3 points
  } libraries[] = {
      {"miles.korvaref",
       {{"JHC 1984               engine", 1, 55.3},
        {"JHC 1984               engine", 3, 61.0},
        {"STELIB not in MILES    engine", 1, 75.0},
        {"STELIB not in MILES    engine", 2, 90.2},
        {"STELIB not in MILES    engine", 3, 83.7},
        {"library 5 folds        engine", 1, 69.4}}},
      {"miles-o-stars.korvaref",
       {{"JHC 1984               engine", 1, 58.5},
        {"JHC 1984               engine", 3, 61.6},
        {"STELIB not in MILES    engine", 1, 72.8},
        {"STELIB not in MILES    engine", 3, 83.7},
        {"library 5 folds        engine", 1, 69.5},
        {"  of them O stars      engine", 1, 72.0}}},
  };
  const std::string document = contents(std::string(KORVA_SOURCE_DIR) + "/docs/typing.md");
  for (const Shipped& shipped : libraries) {
    SCOPED_TRACE(shipped.file);
    ReferenceLibrary library;
    ASSERT_TRUE(readReferenceLibrary(kShipped + shipped.file, library, error)) << error;
    const std::string report = accuracyReport(folder, spectra, library);
    const auto [begin, end] = reportMarkers(shipped.file);
    EXPECT_EQ(report, reportInDocument(document, begin.c_str(), end.c_str()))
        << "write it again: korva-type-accuracy --reference data/reference/" << shipped.file
        << " --doc docs/typing.md REALDATA";
    for (const Figure& f : shipped.figures) {
      const std::size_t at = report.find(f.row);
      ASSERT_NE(at, std::string::npos) << f.row;
      double percents[4];
      ASSERT_EQ(std::sscanf(report.c_str() + at + std::strlen(f.row), "%lf %lf %lf %lf",
                            &percents[0], &percents[1], &percents[2], &percents[3]),
                4);
      EXPECT_GE(percents[f.column], f.landed - 3.0) << f.row << ", column " << f.column;
    }
  }
}

TEST(AccuracyDevelopmentSetTest, IsNeverScoredAgainstItsOwnStars) {
  // Ten stars: two from JHC 1984, one MILES star that JHC also holds, seven of MILES alone.
  ReferenceLibrary library;
  for (int s = 0; s < 10; ++s) {
    ReferenceStar star{"m" + std::to_string(s) + ".txt", "G2 V", {42.0, 5.0}, 5800.0, 4.4, 0.0};
    star.source = s < 2 ? "jhc1984" : "miles";
    library.stars.push_back(star);
    for (int i = 0; i < kTypingPixels; ++i) library.spectra.push_back(1.0f - 0.01f * (i % 7 + s));
  }
  const std::map<std::string, int> groups = {{"m2.txt", 7}, {"jhc9_hd1.txt", 7}};
  const std::vector<RealSpectrum> set = {
      {"jhc1984/jhc9_hd1.txt", "jhc1984", "G2 V", {42.0, 5.0}, NAN, NAN, NAN, "HD 1"}};
  std::string error;
  const ReferenceLibrary without = withoutStarsOf(library, "jhc1984", groups, set, error);
  ASSERT_EQ(without.stars.size(), 7u) << error;
  for (const ReferenceStar& star : without.stars) {
    EXPECT_EQ(star.source, "miles");
    EXPECT_NE(star.file, "m2.txt");
  }
  // A library that holds none of them is scored as it is.
  EXPECT_EQ(withoutStarsOf(library, "stelib", {}, {}, error).stars.size(), 10u);
}
