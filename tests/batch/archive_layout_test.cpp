// korva-classify on archive FITS layouts: the choice a layout held is said on standard error, for
// an input and for a standard, and the run goes on with the spectrum the layout means.
#include <gtest/gtest.h>

#include <string>

#include "tests/batch/batch_fixture.h"

namespace {

const fs::path kFitsFixtures = fs::path(KORVA_SOURCE_DIR) / "tests/workspace/fixtures/fits";

TEST_F(BatchTest, TheChoiceOfAnArchiveLayoutIsSaidForAnInputAndAStandard) {
  fs::copy_file(kFitsFixtures / "archive_iraf_apall.fits", folder / "standards" / "apall.fits");
  fs::copy_file(kFitsFixtures / "archive_sdss_spspec.fit", folder / "spectra" / "sdss.fit");
  writeText(folder / "layouts.rec", "std1.rec apall.fits std2.rec\n");
  const CommandRun run = classify(
      "--standards-dir standards --out out --standards-list layouts.rec spectra/sdss.fit");
  EXPECT_NE(run.err.find("korva-classify: warning: standard standards/apall.fits: an IRAF apall "
                         "image of 2 apertures and 4 bands: aperture 1, band 1 (the optimal "
                         "extraction), was read\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("korva-classify: warning: spectra/sdss.fit: an SDSS spSpec image: row 1 "
                         "of 4, the spectrum, was read"),
            std::string::npos)
      << run.err;
  const std::string report = readText(folder / "out" / "sdss.acor");
  EXPECT_NE(report.find("apall.fits"), std::string::npos) << report;
}

}  // namespace
