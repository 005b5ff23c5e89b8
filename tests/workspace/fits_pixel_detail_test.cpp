// The detail of every pixel a FITS read can hand over beside its samples: the samples are
// exactly its pixels not left out, the left-out ones are those the reader's note counts, and
// the uncertainty is what the file's own rows and columns give, decoded here on their own.
#include <fitsio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "fits/fits_spectrum.h"
#include "reference_reader.h"

namespace fs = std::filesystem;

namespace {

fs::path fitsFixture(const std::string& name) {
  return fs::path(KORVA_FIXTURE_DIR) / "fits" / name;
}

fs::path archivesFolder() {
  const char* realdata = std::getenv("KORVA_REALDATA");
  return realdata != nullptr ? fs::path(realdata).parent_path() / "archives"
                             : fs::path(KORVA_SOURCE_DIR) / ".." / "shared" / "archives";
}

// Every FITS file the tests have: the fixtures, the fuzz corpus and the real archive files.
std::vector<fs::path> everyFitsFile() {
  std::vector<fs::path> files;
  for (const fs::path& folder :
       {fs::path(KORVA_FIXTURE_DIR) / "fits",
        fs::path(KORVA_SOURCE_DIR) / "fuzz" / "corpus" / "fits", archivesFolder()}) {
    if (!fs::is_directory(folder)) continue;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() != ".md") files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The pixels of `detail` not left out, in ascending wavelength as the reader orders its samples.
std::vector<SpectrumPoint> keptPixels(const FitsPixelDetail& detail) {
  std::vector<SpectrumPoint> kept;
  for (std::size_t i = 0; i < detail.leftOut.size(); ++i) {
    if (detail.leftOut[i] == 0) kept.push_back({detail.wavelength[i], detail.flux[i]});
  }
  std::stable_sort(kept.begin(), kept.end(), [](const SpectrumPoint& a, const SpectrumPoint& b) {
    return a.wavelength < b.wavelength;
  });
  return kept;
}

// The pixels a note says were left out ("2 pixels of noise 0 were left out; ..."), summed.
long long leftOutInNote(const std::string& note) {
  static const std::regex counted("(\\d+) pixels? [^;]* left out");
  long long sum = 0;
  for (auto it = std::sregex_iterator(note.begin(), note.end(), counted);
       it != std::sregex_iterator(); ++it) {
    sum += std::stoll((*it)[1]);
  }
  return sum;
}

TEST(FitsPixelDetail, SamplesAreThePixelsNotLeftOutAndTheNoteCountsTheMaskedOnes) {
  int read = 0;
  for (const fs::path& path : everyFitsFile()) {
    for (const std::size_t maxSamples : {static_cast<std::size_t>(kMaxPoints), std::size_t{7}}) {
      SCOPED_TRACE(path.filename().string() + ", at most " + std::to_string(maxSamples));
      std::vector<SpectrumPoint> plain;
      FitsReadInfo plainInfo{};
      std::string plainError;
      const bool plainRead =
          readFitsSpectrum(path.c_str(), plain, maxSamples, plainInfo, plainError);
      std::vector<SpectrumPoint> samples;
      FitsReadInfo info{};
      std::string error;
      FitsPixelDetail detail;
      // Asking for the detail changes nothing of the read.
      ASSERT_EQ(readFitsSpectrum(path.c_str(), samples, maxSamples, info, error, {}, &detail),
                plainRead);
      EXPECT_EQ(error, plainError);
      if (!plainRead) continue;
      ++read;
      EXPECT_EQ(info.note, plainInfo.note);
      EXPECT_EQ(info.convertedToAir, plainInfo.convertedToAir);
      EXPECT_EQ(info.overflowed, plainInfo.overflowed);
      ASSERT_EQ(samples.size(), plain.size());
      for (std::size_t i = 0; i < samples.size(); ++i) {
        ASSERT_TRUE(sameFloat(samples[i].wavelength, plain[i].wavelength) &&
                    sameFloat(samples[i].flux, plain[i].flux))
            << i;
      }

      const std::size_t pixels = detail.leftOut.size();
      ASSERT_EQ(detail.wavelength.size(), pixels);
      ASSERT_EQ(detail.flux.size(), pixels);
      ASSERT_TRUE(detail.uncertainty.empty() || detail.uncertainty.size() == pixels);
      const std::vector<SpectrumPoint> kept = keptPixels(detail);
      ASSERT_EQ(kept.size(), samples.size());
      for (std::size_t i = 0; i < kept.size(); ++i) {
        ASSERT_TRUE(sameFloat(kept[i].wavelength, samples[i].wavelength) &&
                    sameFloat(kept[i].flux, samples[i].flux))
            << i;
      }
      // The note counts the measured pixels a mask or weight left out, not blank ones.
      long long masked = 0;
      for (std::size_t i = 0; i < pixels; ++i) {
        masked += detail.leftOut[i] != 0 && std::isfinite(detail.wavelength[i]) &&
                  std::isfinite(detail.flux[i]);
      }
      if (info.overflowed) {
        EXPECT_EQ(detail.leftOut.back(), 0) << "the detail ends with the last sample kept";
      } else {
        EXPECT_EQ(masked, leftOutInNote(info.note));
      }
    }
  }
  EXPECT_GT(read, 0);
}

struct FitsCloser {
  void operator()(fitsfile* file) const {
    int status = 0;
    fits_close_file(file, &status);
  }
};

// Where a file keeps a vector of its spectrum's pixels: an image row or a table column.
struct PixelSource {
  int hdu;             // from 1
  const char* column;  // the table column, by name; null: an image
  long long row;       // the image row (from 0), a run of NAXIS1 pixels
};

// The pixels of `source` in the file at `path`, read with CFITSIO by its own name; NaN where blank.
std::vector<double> decodedPixels(const fs::path& path, const PixelSource& source) {
  fitsfile* opened = nullptr;
  int status = 0;
  fits_open_diskfile(&opened, path.c_str(), READONLY, &status);
  std::unique_ptr<fitsfile, FitsCloser> file(opened);
  int type = 0;
  fits_movabs_hdu(opened, source.hdu, &type, &status);
  std::vector<double> values;
  double nan = std::nan("");
  int anyNull = 0;
  if (source.column == nullptr) {
    long long lengths[3] = {0, 0, 0};
    fits_get_img_sizell(opened, 3, lengths, &status);
    values.resize(static_cast<std::size_t>(lengths[0]));
    fits_read_img(opened, TDOUBLE, source.row * lengths[0] + 1, lengths[0], &nan, values.data(),
                  &anyNull, &status);
  } else {
    int column = 0;
    fits_get_colnum(opened, CASEINSEN, const_cast<char*>(source.column), &column, &status);
    long long rows = 0;
    long long repeat = 0;
    long long width = 0;
    int typecode = 0;
    fits_get_num_rowsll(opened, &rows, &status);
    fits_get_coltypell(opened, column, &typecode, &repeat, &width, &status);
    values.resize(static_cast<std::size_t>(rows * repeat));
    fits_read_col(opened, TDOUBLE, column, 1, 1, rows * repeat, &nan, values.data(), &anyNull,
                  &status);
  }
  EXPECT_EQ(status, 0) << path;
  return values;
}

enum class Sigma { None, InverseVariance, Noise, Error };

struct UncertaintyCase {
  const char* file;  // in the fixtures, or with `archive` in the real archive files
  bool archive;
  PixelSource flux;
  Sigma sigma;
  PixelSource sigmaSource;
  FitsReadOptions options = {};
};

void PrintTo(const UncertaintyCase& c, std::ostream* out) {
  *out << c.file;
}

const UncertaintyCase kUncertaintyCases[] = {
    {"archive_sdss_spspec.fit", false, {1, nullptr, 0}, Sigma::Noise, {1, nullptr, 2}},
    {"archive_sdss_spspec_mask_bits.fit", false, {1, nullptr, 0}, Sigma::Noise, {1, nullptr, 2}},
    {"archive_sdss_spplate.fits", false, {1, nullptr, 0}, Sigma::InverseVariance, {2, nullptr, 0}},
    {"archive_sdss_dr8_coadd.fits", false, {2, "flux", 0}, Sigma::InverseVariance, {2, "ivar", 0}},
    {"archive_lamost_dr5.fits", false, {1, nullptr, 0}, Sigma::InverseVariance, {1, nullptr, 1}},
    {"archive_lamost_dr1_pilot.fits",
     false,
     {1, nullptr, 0},
     Sigma::InverseVariance,
     {1, nullptr, 1}},
    {"archive_lamost_dr8_table.fits",
     false,
     {2, "FLUX", 0},
     Sigma::InverseVariance,
     {2, "IVAR", 0}},
    {"archive_lamost_mrs.fits", false, {2, "FLUX", 0}, Sigma::InverseVariance, {2, "IVAR", 0}},
    {"archive_eso_uves.fits", false, {2, "FLUX", 0}, Sigma::Error, {2, "ERR", 0}},
    {"archive_eso_xshooter.fits", false, {2, "FLUX", 0}, Sigma::Error, {2, "ERR", 0}},
    {"archive_sdss_spplate.fits",
     false,
     {1, nullptr, 1},
     Sigma::InverseVariance,
     {2, nullptr, 1},
     {2, 0, 0}},
    // The apall noise band (4) is the error of the optimal extraction (band 1) alone.
    {"archive_iraf_apall.fits", false, {1, nullptr, 0}, Sigma::Error, {1, nullptr, 6}},
    {"archive_iraf_apall.fits", false, {1, nullptr, 1}, Sigma::Error, {1, nullptr, 7}, {0, 2, 0}},
    {"archive_iraf_apall.fits", false, {1, nullptr, 2}, Sigma::None, {}, {0, 1, 2}},
    {"archive_iraf_equispec_apall.fits", false, {1, nullptr, 0}, Sigma::Error, {1, nullptr, 6}},
    {"archive_iraf_multispec_linear.fits", false, {1, nullptr, 0}, Sigma::None, {}},
    {"archive_iraf_equispec_2d.fits", false, {1, nullptr, 0}, Sigma::None, {}},
    {"image_blank_int16.fits", false, {1, nullptr, 0}, Sigma::None, {}},
    {"lamost-dr1-spec-55862-B6212_sp06-003.fits",
     true,
     {1, nullptr, 0},
     Sigma::InverseVariance,
     {1, nullptr, 1}},
    {"lamost-dr1-spec-55862-B6212_sp06-005.fits",
     true,
     {1, nullptr, 0},
     Sigma::InverseVariance,
     {1, nullptr, 1}},
    {"lamost-dr7-spec-58397-EG014118N254444M01_sp03-031.fits",
     true,
     {1, nullptr, 0},
     Sigma::InverseVariance,
     {1, nullptr, 1}},
    {"lamost-mrs-med-58408-TD230151N343645T01_sp01-015.fits",
     true,
     {2, "FLUX", 0},
     Sigma::InverseVariance,
     {2, "IVAR", 0}},
    {"sdss-spec-0266-51602-0013.fits",
     true,
     {2, "flux", 0},
     Sigma::InverseVariance,
     {2, "ivar", 0}},
    {"harps-s1d-2010-09-18T23-42-36.178_A.fits", true, {1, nullptr, 0}, Sigma::None, {}},
};

class PixelDetailUncertaintyTest : public ::testing::TestWithParam<UncertaintyCase> {};

TEST_P(PixelDetailUncertaintyTest, FluxAndUncertaintyAreTheFilesOwnForEveryPixel) {
  const UncertaintyCase& c = GetParam();
  const fs::path path = c.archive ? archivesFolder() / c.file : fitsFixture(c.file);
  if (!fs::exists(path)) GTEST_SKIP() << "no " << path;
  std::vector<SpectrumPoint> samples;
  FitsReadInfo info{};
  std::string error;
  FitsPixelDetail detail;
  ASSERT_TRUE(readFitsSpectrum(path.c_str(), samples, std::size_t{1} << 20, info, error, c.options,
                               &detail))
      << error;
  const std::vector<double> flux = decodedPixels(path, c.flux);
  ASSERT_EQ(detail.flux.size(), flux.size());
  for (std::size_t i = 0; i < flux.size(); ++i) {
    ASSERT_TRUE(sameFloat(detail.flux[i], static_cast<float>(flux[i]))) << i;
  }
  if (c.sigma == Sigma::None) {
    EXPECT_TRUE(detail.uncertainty.empty());
    return;
  }
  const std::vector<double> raw = decodedPixels(path, c.sigmaSource);
  ASSERT_EQ(detail.uncertainty.size(), raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // An inverse variance of 0 and a noise of 0 mark a pixel without a measurement.
    const double expected = c.sigma == Sigma::InverseVariance
                                ? (raw[i] > 0 ? 1.0 / std::sqrt(raw[i]) : std::nan(""))
                            : c.sigma == Sigma::Noise ? (raw[i] > 0 ? raw[i] : std::nan(""))
                                                      : raw[i];
    ASSERT_TRUE(sameFloat(detail.uncertainty[i], static_cast<float>(expected)))
        << i << ": " << detail.uncertainty[i] << " against " << expected;
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PixelDetailUncertaintyTest,
                         ::testing::ValuesIn(kUncertaintyCases),
                         [](const ::testing::TestParamInfo<UncertaintyCase>& info) {
                           std::string name = std::to_string(info.index) + "_" + info.param.file;
                           name = name.substr(0, name.find(".fit"));
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
