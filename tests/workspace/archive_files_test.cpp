// Real archive files, as the archives' own pipelines wrote them (kept beside the project in
// shared/archives; each test skips when its file is absent): the samples each layout gives,
// checked against the files' own keywords and rows as an independent decoding reads them, and
// the note that says what was read.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "fits/fits_spectrum.h"
#include "fits/vacuum_to_air.h"

namespace fs = std::filesystem;

namespace {

fs::path archivesFolder() {
  const char* realdata = std::getenv("KORVA_REALDATA");
  return realdata != nullptr ? fs::path(realdata).parent_path() / "archives"
                             : fs::path(KORVA_SOURCE_DIR) / ".." / "shared" / "archives";
}

struct ArchiveFile {
  const char* name;
  std::size_t samples;   // kept: the pixels the layout does not leave out
  double firstAngstrom;  // the first kept sample's wavelength, as the file gives it
  double lastAngstrom;   // the last one's
  bool vacuum;           // the file's wavelengths are in vacuum, and come out in air
  float firstFlux;       // the first kept sample's flux
  const char* note;      // what the reader says of the file
};

void PrintTo(const ArchiveFile& file, std::ostream* out) {
  *out << file.name;
}

// The expected figures come from the files' own keywords and rows, decoded with astropy: LAMOST
// pixels with inverse variance 0 or an and-mask left out, SDSS pixels of inverse variance 0 or an
// unusable mask bit (FULLREJECT, NOSKY, BRIGHTSKY, NODATA, COMBINEREJ) left out.
const ArchiveFile kArchiveFiles[] = {
    {"lamost-dr1-spec-55862-B6212_sp06-003.fits", 3738, 3705.953792179554, 9028.17564966257, true,
     1115.1099853515625f,
     "a LAMOST DR1-DR7 image: row 1 of 5, the flux, was read at the wavelengths of COEFF0 and "
     "COEFF1 (row 3 holds no wavelengths); 166 pixels masked (row 4) or of inverse variance 0 "
     "were left out"},
    {"lamost-dr1-spec-55862-B6212_sp06-005.fits", 2840, 4320.161676181424, 8978.421709097265, true,
     27.899255752563477f,
     "a LAMOST DR1-DR7 image: row 1 of 5, the flux, was read at the wavelengths of COEFF0 and "
     "COEFF1 (row 3 holds no wavelengths); 1064 pixels masked (row 4) or of inverse variance 0 "
     "were left out"},
    {"lamost-dr7-spec-58397-EG014118N254444M01_sp03-031.fits", 3861, 3699.986328125,
     9069.8505859375, true, 886.310791015625f,
     "a LAMOST DR1-DR7 image: row 1 of 5, the flux, was read at the wavelengths of row 3; 48 "
     "pixels masked (row 4) or of inverse variance 0 were left out"},
    {"lamost-mrs-med-58408-TD230151N343645T01_sp01-015.fits", 4065, 4893.953447382555,
     5374.644939659198, true, 1373.3006591796875f,
     "a LAMOST medium-resolution file: the blue arm (COADD_B) was read, not the red arm "
     "(COADD_R); 36 pixels masked or of inverse variance 0 were left out"},
    {"sdss-spec-0266-51602-0013.fits", 3786, 3803.6448257531915, 9202.378439492786, true,
     8.090792655944824f, "52 pixels masked or of inverse variance 0 were left out"},
    {"mage-UM669_nF.fits", 16602, 3041.452251166886, 10283.951520395429, false, 0.0f,
     "NAXIS1 stood at card 77, not right after NAXIS (card 3), and was read from there"},
    {"harps-s1d-2010-09-18T23-42-36.178_A.fits", 313114, 3781.19, 6912.32, false, 77.3604965209961f,
     ""},
};

class ArchiveFileTest : public ::testing::TestWithParam<ArchiveFile> {};

TEST_P(ArchiveFileTest, ReadsAsTheArchiveDescribesItAndSaysWhatWasRead) {
  const ArchiveFile& file = GetParam();
  const fs::path path = archivesFolder() / file.name;
  if (!fs::exists(path)) GTEST_SKIP() << "no " << path;
  std::vector<SpectrumPoint> samples;
  FitsReadInfo info{};
  std::string error;
  ASSERT_TRUE(readFitsSpectrum(path.c_str(), samples, std::size_t{1} << 20, info, error)) << error;
  EXPECT_EQ(info.note, file.note);
  EXPECT_EQ(info.convertedToAir, file.vacuum);
  EXPECT_FALSE(info.overflowed);
  ASSERT_EQ(samples.size(), file.samples);
  const auto inAir = [&](double angstrom) {
    return file.vacuum ? vacuumToAirAngstrom(angstrom) : angstrom;
  };
  // Float wavelengths: a few thousandths of an angstrom at most.
  EXPECT_NEAR(samples.front().wavelength, inAir(file.firstAngstrom), 2e-3);
  EXPECT_NEAR(samples.back().wavelength, inAir(file.lastAngstrom), 2e-3);
  EXPECT_EQ(samples.front().flux, file.firstFlux);
}

INSTANTIATE_TEST_SUITE_P(SharedArchives, ArchiveFileTest, ::testing::ValuesIn(kArchiveFiles),
                         [](const ::testing::TestParamInfo<ArchiveFile>& info) {
                           std::string name = info.param.name;
                           name = name.substr(0, name.find(".fits"));
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
