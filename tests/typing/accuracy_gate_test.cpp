// The accuracy gate: the engine's figures on the development sets of the realdata collection
// (found from KORVA_REALDATA or beside the source tree as ../shared/realdata) may not drop more
// than 3 points below those measured when the engine landed (docs/typing.md). Skipped without the
// collection.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "typing/accuracy.h"

namespace {

std::string realdataFolder() {
  const char* env = std::getenv("KORVA_REALDATA");
  std::string folder = env != nullptr ? env : std::string(KORVA_SOURCE_DIR) + "/../shared/realdata";
  return std::filesystem::exists(folder + "/index.csv") ? folder : std::string();
}

}  // namespace

TEST(AccuracyGateTest, DevelopmentSetFiguresHold) {
  const std::string folder = realdataFolder();
  if (folder.empty()) GTEST_SKIP() << "no realdata collection";
  std::vector<RealSpectrum> spectra;
  std::string error;
  ASSERT_TRUE(readRealSpectra(folder, spectra, error)) << error;
  ReferenceLibrary library;
  std::vector<std::string> skipped;
  buildReferenceLibrary(milesEntries(folder, developmentSet(spectra, "miles", {})), 2.5, library,
                        skipped);
  ASSERT_TRUE(skipped.empty());
  AccuracyScore jhc = scoreSet(folder, developmentSet(spectra, "jhc1984", {}), library);
  AccuracyScore stelib =
      scoreSet(folder, developmentSet(spectra, "stelib", alsoInMiles(folder)), library);
  AccuracyScore miles = scoreMilesCrossValidated(folder, spectra, 5);
  struct Figure {
    const char* name;
    double measured;
    double landed;
  } figures[] = {
      {"JHC within 1", percent(jhc.within[1], jhc.count), 61.0},
      {"JHC luminosity group", percent(jhc.groupRight, jhc.groupCount), 62.3},
      {"STELIB within 1", percent(stelib.within[1], stelib.count), 70.7},
      {"STELIB within 2", percent(stelib.within[2], stelib.count), 87.0},
      {"STELIB luminosity group", percent(stelib.groupRight, stelib.groupCount), 80.4},
      {"MILES within 1", percent(miles.within[1], miles.count), 64.9},
  };
  for (const Figure& f : figures) EXPECT_GE(f.measured, f.landed - 3.0) << f.name;
}
