// The accuracy gate, on the realdata collection (found from KORVA_REALDATA or beside the source
// tree as ../shared/realdata; skipped without it): the shipped library is what the tool makes
// from it, byte for byte; its figures on the development sets, read from its file as korva-type
// reads it, are the report docs/typing.md shows, and may not drop more than 3 points below
// those it landed with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "classify/whole_file.h"
#include "typing/accuracy.h"
#include "typing/reference_build.h"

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

}  // namespace

TEST(AccuracyGateTest, TheShippedLibraryIsMadeAgainByteForByte) {
  const std::string folder = realdataFolder();
  if (folder.empty()) GTEST_SKIP() << "no realdata collection";
  std::vector<RealSpectrum> spectra;
  std::string error;
  ASSERT_TRUE(readRealSpectra(folder, spectra, error)) << error;
  ReferenceLibrary library;
  std::vector<std::string> skipped;
  buildReferenceLibrary(milesEntries(folder, spectra), 2.5, library, skipped);
  EXPECT_TRUE(encodeReferenceLibrary(library) == contents(kShipped + "miles.korvaref"))
      << "remake data/reference as its README says";
  const fs::path dir = fs::temp_directory_path() / ("korva-gate-" + std::to_string(getpid()));
  fs::create_directories(dir);
  ASSERT_TRUE(writeReferenceTypes(library, "miles.korvaref", dir.string(), error)) << error;
  EXPECT_EQ(contents((dir / "types.tsv").string()), contents(kShipped + "types.tsv"));
  fs::remove_all(dir);
}

TEST(AccuracyGateTest, TheShippedLibraryMeasuresAsDocumented) {
  const std::string folder = realdataFolder();
  if (folder.empty()) GTEST_SKIP() << "no realdata collection";
  std::vector<RealSpectrum> spectra;
  std::string error;
  ASSERT_TRUE(readRealSpectra(folder, spectra, error)) << error;
  ReferenceLibrary library;
  ASSERT_TRUE(readReferenceLibrary(kShipped + "miles.korvaref", library, error)) << error;
  EXPECT_EQ(accuracyReport(folder, spectra, library),
            reportInDocument(contents(std::string(KORVA_SOURCE_DIR) + "/docs/typing.md")))
      << "write it again: korva-type-accuracy --reference data/reference/miles.korvaref "
         "--doc docs/typing.md REALDATA";

  AccuracyScore jhc = scoreSet(folder, developmentSet(spectra, "jhc1984", {}), library);
  AccuracyScore stelib =
      scoreSet(folder, developmentSet(spectra, "stelib", alsoInMiles(folder)), library);
  AccuracyScore miles = scoreMilesCrossValidated(folder, spectra, library, 5);
  struct Figure {
    const char* name;
    double measured;
    double landed;
  } figures[] = {
      {"JHC within 1", percent(jhc.within[1], jhc.count), 57.2},
      {"JHC luminosity group", percent(jhc.groupRight, jhc.groupCount), 61.6},
      {"STELIB within 1", percent(stelib.within[1], stelib.count), 73.9},
      {"STELIB within 2", percent(stelib.within[2], stelib.count), 91.3},
      {"STELIB luminosity group", percent(stelib.groupRight, stelib.groupCount), 80.4},
      {"MILES within 1", percent(miles.within[1], miles.count), 69.4},
  };
  for (const Figure& f : figures) EXPECT_GE(f.measured, f.landed - 3.0) << f.name;
}
