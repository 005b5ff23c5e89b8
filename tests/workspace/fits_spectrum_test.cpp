// The FITS reader: every layout against the same spectrum as text, the vacuum-to-air
// conversion against published wavelengths, skipped values, the sample limit, and bad files,
// which leave the slot exactly as it was.
#include "fits/fits_spectrum.h"

#include <fitsio.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fits/vacuum_to_air.h"
#include "platform/testing.h"
#include "workspace/spectrum_file.h"
#include "workspace/spectrum_text.h"

namespace fs = std::filesystem;

namespace {

fs::path fitsFixture(const std::string& name) {
  return fs::path(KORVA_FIXTURE_DIR) / "fits" / name;
}

// Binary mode keeps the bytes as they are on disk, which matters because tests cut and patch them
// at fixed offsets. A file that cannot be opened gives an empty string rather than an error, so a
// missing fixture shows up only in what the caller does next.
std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The expected samples come from the program's own text parser, not from a table in the test. The
// vector starts at the parser's capacity, kMaxPoints, because the parser fills a plain buffer and
// returns how many samples it wrote; the resize then cuts the unused tail. The overflow flag is
// not passed on.
std::vector<SpectrumPoint> textSamples(const std::string& name) {
  const std::string text = readBytes(fitsFixture(name));
  std::vector<SpectrumPoint> samples(kMaxPoints);
  bool overflowed = false;
  samples.resize(static_cast<std::size_t>(
      parseSpectrumText(text.data(), text.size(), samples.data(), kMaxPoints, overflowed)));
  return samples;
}

// `bytes` with the value of the header card `keyword` replaced by `value`, right-justified.
std::string withCard(std::string bytes, const std::string& keyword, const std::string& value) {
  // The search text is the keyword padded to 8 characters and followed by "= ", so "CRVAL1" is
  // looked up as "CRVAL1  = " and cannot match a longer keyword. The first match is taken. The
  // card has to exist and the keyword may have at most 8 characters.
  const std::size_t at = bytes.find(keyword + std::string(8 - keyword.size(), ' ') + "= ");
  // The value goes into the 20 characters after the first 10 of the card and is padded on the
  // left: "3.4E38" becomes 14 spaces and 6 characters. The length of the header does not change,
  // so later cards and the data keep their offsets. A value may have at most 20 characters, or the
  // padding count would wrap around.
  bytes.replace(at + 10, 20, std::string(20 - value.size(), ' ') + value);
  return bytes;
}

// `content` compressed as one gzip member.
std::string gzipped(const std::string& content) {
  z_stream stream{};
  // Adding 16 to MAX_WBITS makes zlib write a gzip header and trailer instead of its own wrapper.
  // Level 1 is the fastest, which helps with the test that compresses more than 128 MB.
  deflateInit2(&stream, 1, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  // deflateBound gives the largest size the compressed stream can take, so the single deflate call
  // with Z_FINISH below has room to finish. It has to follow deflateInit2, since the bound depends
  // on the chosen wrapper and settings. total_out later trims the string to what was written.
  std::string out(deflateBound(&stream, content.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
  stream.avail_in = static_cast<uInt>(content.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// A non-null handle with a recognisable value. The tests pass it in as the owner and compare it
// with the owner recorded for a message box, so it serves only as a number here and belongs to no
// window.
HWND fakeOwner() {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x4321));
}

// GoogleTest builds a new object of this fixture for each test, so the workspace and the scratch
// folder start fresh every time. The message boxes are recorded outside the fixture and would
// carry over, which is why SetUp clears them.
class FitsSpectrumTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ws_ = std::make_unique<Workspace>();
    resetWorkspace(*ws_);
    // The process id keeps test processes that run at the same time apart, and the test's name
    // keeps the tests within one process apart. The folder is removed before it is created because
    // an aborted earlier run with the same id may have left files behind.
    dir_ = fs::temp_directory_path() /
           ("korva-fits-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    platform_testing::acknowledgeAllMessageBoxes(true);
    platform_testing::clearMessageBoxes();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The stream is a temporary that ends with its statement, so the file is flushed and closed
  // before the path is returned. Callers can therefore open it at once, even from inside an
  // initialiser list.
  fs::path write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return dir_ / name;
  }

  std::unique_ptr<Workspace> ws_;
  fs::path dir_;
};

TEST_F(FitsSpectrumTest, EveryLayoutReadsLikeTheSameSpectrumAsText) {
  const struct {
    const char* file;
    const char* text;
    double toleranceAngstrom;  // the dispersion's float rounding, or the text's two decimals
    bool convertedToAir;
  } cases[] = {
      {"image_primary.fits", "spectrum.txt", 0.0, false},
      {"image_primary.fits.gz", "spectrum.txt", 0.0, false},
      {"image_extension_nm.fits", "spectrum.txt", 0.0, false},
      {"image_descending_um.fits", "spectrum.txt", 1e-3, false},
      {"image_log_dcflag.fits", "spectrum_log.txt", 0.006, false},
      {"image_wave_log_air.fits", "spectrum_log.txt", 0.006, false},
      {"image_awav_log_wcs.fits", "spectrum_log.txt", 0.006, false},
      {"table_rows.fits", "spectrum.txt", 0.0, false},
      {"table_array_nm.fits", "spectrum.txt", 1e-3, false},
      {"table_two_columns.fits", "spectrum.txt", 0.0, false},
      {"table_loglam_vacuum.fits", "spectrum.txt", 1e-3, true},
      {"table_airorvac_vac.fits", "spectrum.txt", 1e-3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Both sides go through the program's readers: the text file gives the expected samples and
    // the FITS file the actual ones. A change in the text parser can therefore make this test fail
    // too.
    const std::vector<SpectrumPoint> expected = textSamples(c.text);
    std::vector<SpectrumPoint> samples;
    FitsReadInfo info{};
    std::string error;
    // This is an ASSERT, so the first layout that cannot be read ends the whole test and the cases
    // after it do not run. The reader's own reason is printed with the failure.
    ASSERT_TRUE(readFitsSpectrum(fitsFixture(c.file).c_str(), samples, kMaxPoints, info, error))
        << error;
    EXPECT_EQ(info.convertedToAir, c.convertedToAir);
    EXPECT_FALSE(info.overflowed);
    ASSERT_EQ(samples.size(), expected.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
      // A tolerance of 0.0 demands equality. For the logarithmic axes, text of two decimals is off
      // by up to 0.005, and 0.006 leaves 0.001 for float rounding, whose step near 4000 is about
      // 0.00024. Flux has no tolerance in any layout.
      EXPECT_NEAR(samples[i].wavelength, expected[i].wavelength, c.toleranceAngstrom) << i;
      EXPECT_EQ(samples[i].flux, expected[i].flux) << i;
    }
  }
}

TEST(VacuumToAir, PublishedWavelengthsToAHundredthOfAnAngstrom) {
  const struct {
    const char* line;
    double vacuum;
    double air;
  } cases[] = {
      // Vacuum and air wavelengths as NIST's Atomic Spectra Database lists them.
      {"Ca II K", 3934.777, 3933.663}, {"Ca II H", 3969.591, 3968.468},
      {"H-beta", 4862.68, 4861.33},    {"[O III]", 5008.240, 5006.843},
      {"H-alpha", 6564.614, 6562.801},
  };
  // The smallest shift in the table is 1.114 angstrom, for Ca II K, and the largest 1.813, for
  // H-alpha. A tolerance of 0.01 therefore fails a conversion that does nothing or goes the wrong
  // way.
  for (const auto& c : cases) EXPECT_NEAR(vacuumToAirAngstrom(c.vacuum), c.air, 0.01) << c.line;
  // Below 2000 angstrom wavelengths stay in vacuum.
  EXPECT_EQ(vacuumToAirAngstrom(1215.67), 1215.67);
}

// The expected lists have gaps: 4002 and 4005 are missing from the first, 4001 and 4004 from the
// second. The samples after a gap must keep their own wavelength and flux, as {4003, 40} does, so
// skipping a value must not shift the axis. Comparison is exact because these numbers have no
// rounding in a float.
TEST_F(FitsSpectrumTest, BlankNanAndInfiniteValuesAreSkipped) {
  const struct {
    const char* file;
    std::vector<SpectrumPoint> samples;
  } cases[] = {
      {"image_blank_int16.fits",
       {{4000, 10}, {4001, 20}, {4003, 40}, {4004, 50}, {4006, 70}, {4007, 80}}},
      {"image_nan_inf.fits", {{4000, 1}, {4002, 3}, {4003, 4}, {4005, 6}, {4006, 7}, {4007, 8}}},
  };
  for (const auto& c : cases) {
    std::vector<SpectrumPoint> samples;
    FitsReadInfo info{};
    std::string error;
    ASSERT_TRUE(readFitsSpectrum(fitsFixture(c.file).c_str(), samples, kMaxPoints, info, error));
    ASSERT_EQ(samples.size(), c.samples.size()) << c.file;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      EXPECT_EQ(samples[i].wavelength, c.samples[i].wavelength) << c.file << " " << i;
      EXPECT_EQ(samples[i].flux, c.samples[i].flux) << c.file << " " << i;
    }
  }
}

// Pixels whose wavelength lies beyond float range are left out at either end of a float image,
// the others keep their flux, whichever way the axis runs.
TEST_F(FitsSpectrumTest, WavelengthsBeyondFloatRangeAreSkipped) {
  const std::string primary = readBytes(fitsFixture("image_primary.fits"));
  std::vector<SpectrumPoint> plain;
  FitsReadInfo info{};
  std::string error;
  ASSERT_TRUE(
      readFitsSpectrumFromMemory(primary.data(), primary.size(), plain, kMaxPoints, info, error));
  // The loop below indexes the unpatched samples by pixel number, up to 63, so their count has to
  // be certain first. It also shows that the plain file loses no pixel, which makes sample i the
  // same as pixel i.
  ASSERT_EQ(plain.size(), 64u);
  const std::string nearLimit = withCard(primary, "CRVAL1", "3.4E38");
  // The largest float is about 3.4028E38 and pixel 10 (from 0) lies at 3.4E38. With a step of
  // 1.0E36, pixel 11 is at 3.41E38 and drops out, so pixels 0 to 10 remain, 11 in all. With
  // -1.0E36, pixels 0 to 9 lie at 3.5E38 down to 3.41E38 and drop out, which leaves pixels 10 to
  // 63, 54 in all.
  const struct {
    const char* cdelt;
    std::size_t firstPixel;  // from 0, of the pixels kept
    std::size_t kept;
  } cases[] = {{"1.0E36", 0, 11}, {"-1.0E36", 10, 54}};
  for (const auto& c : cases) {
    const std::string bytes = withCard(nearLimit, "CDELT1", c.cdelt);
    std::vector<SpectrumPoint> samples;
    ASSERT_TRUE(
        readFitsSpectrumFromMemory(bytes.data(), bytes.size(), samples, kMaxPoints, info, error))
        << error;
    ASSERT_EQ(samples.size(), c.kept) << c.cdelt;
    const double step = std::atof(c.cdelt);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      // Ascending wavelength: a descending axis comes reversed.
      const std::size_t pixel = step > 0 ? c.firstPixel + i : c.firstPixel + c.kept - 1 - i;
      // FITS counts pixels from 1, hence the pixel + 1, and 11.0 is the pixel at which CRVAL1
      // holds. For the descending axis sample 0 is pixel 10 + 54 - 1 = 63, the one of shortest
      // wavelength. The sum is done in double and rounded to float once, since the comparison is
      // exact.
      const double wave = 3.4e38 + (static_cast<double>(pixel + 1) - 11.0) * step;
      EXPECT_EQ(samples[i].wavelength, static_cast<float>(wave)) << c.cdelt << " " << i;
      EXPECT_EQ(samples[i].flux, plain[pixel].flux) << c.cdelt << " " << i;
    }
  }
}

TEST_F(FitsSpectrumTest, VacuumImageIsConvertedAndSaysSo) {
  bool convertedToAir = false;
  const fs::path path = fitsFixture("image_ctype_wave.fits");
  // readSpectrumFile returns the index of the slot it filled, here 1, and the tests of bad files
  // expect -1 from it. The ASSERT keeps the checks below from looking at a slot that was not
  // loaded.
  ASSERT_EQ(readSpectrumFile(*ws_, 1, path.c_str(), fakeOwner(), &convertedToAir), 1);
  EXPECT_TRUE(convertedToAir);
  EXPECT_EQ(ws_->slots[1].sourcePoints[0].wavelength,
            static_cast<float>(vacuumToAirAngstrom(3900.0)));
  // A text file after it says it was not converted.
  ASSERT_EQ(
      readSpectrumFile(*ws_, 1, fitsFixture("spectrum.txt").c_str(), fakeOwner(), &convertedToAir),
      1);
  // The flag is still true from the FITS file when the text file is read. This passes only if the
  // reader writes false itself, not if it merely leaves the flag alone.
  EXPECT_FALSE(convertedToAir);
}

TEST_F(FitsSpectrumTest, MoreThanTheSlotHoldsKeepsTheFirstAfterAWarning) {
  const fs::path path = fitsFixture("image_16001_samples.fits");
  // Cutting the spectrum short counts as a successful read: the call returns slot 0, not -1, and
  // the loss is reported only by the warning box checked below.
  ASSERT_EQ(readSpectrumFile(*ws_, 0, path.c_str(), fakeOwner()), 0);
  const SpectrumSlot& slot = ws_->slots[0];
  EXPECT_EQ(slot.pointCount, kMaxPoints);
  // The last sample kept is number 15999 from 0, at 3000 + 15999 * 0.125 = 4999.875. Steps of an
  // eighth are exact in a float of this size, so equality can be asked for. It proves that the
  // first samples were kept, not the last.
  EXPECT_EQ(slot.sourcePoints[kMaxPoints - 1].wavelength, 3000.0f + 15999 * 0.125f);
  ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);
  EXPECT_EQ(platform_testing::messageBoxes()[0].caption, "Read Warning");
  EXPECT_EQ(platform_testing::messageBoxes()[0].text,
            path.string() + "\nholds more than 16000 samples; only the first 16000 were read.");
}

TEST_F(FitsSpectrumTest, BadFilesAreRefusedByNameAndReasonAndChangeNothing) {
  const std::string primary = readBytes(fitsFixture("image_primary.fits"));
  const std::string gzip = readBytes(fitsFixture("image_primary.fits.gz"));
  std::string corruptGzip = gzip;
  // A gzip member without optional fields has a header of 10 bytes, so an offset of 100 lies well
  // inside the compressed data. The stream is still recognised as gzip and fails only while it is
  // decompressed. XOR with a non-zero value changes each of the 40 bytes.
  for (std::size_t i = 100; i < 140; ++i) corruptGzip[i] = static_cast<char>(corruptGzip[i] ^ 0x5a);
  // An unquoted column name of 70 characters, which would overflow a buffer inside CFITSIO.
  std::string overlongName = readBytes(fitsFixture("table_rows.fits"));
  // The replacement covers the card from its 8th character to its 80th: 7 + 73 = 80. The card
  // keeps its length, so the cards after it stay aligned and the refusal can only come from this
  // one. The first '=' now stands one column early.
  overlongName.replace(overlongName.find("TTYPE1  = ") + 7, 73, 73, '=');
  // The same with bytes that are not text, which CFITSIO reads as a card all the same.
  std::string overlongBytes = readBytes(fitsFixture("table_rows.fits"));
  // Here the keyword and its "= " stay and the 70 characters after them are replaced, again up to
  // the card's end at 10 + 70 = 80.
  overlongBytes.replace(overlongBytes.find("TTYPE2  = ") + 10, 70, 70, '\xce');
  // The files are written while this array is built, before the loop runs. The reasons are
  // compared word for word, so rewording a message in the reader means changing it here. The size
  // limits are tried in two ways: 3000000000 is above 1024 MB (1073741824) on one axis alone,
  // while 100000 is a fair length and only the product, 100000 x 100000 = 10000000000 values, is
  // too large.
  const struct {
    fs::path path;
    const char* reason;
  } cases[] = {
      {write("overlong_name.fits", overlongName),
       "a header card holds a value too long for any keyword"},
      {write("overlong_bytes.fits", overlongBytes),
       "a header card holds a value too long for any keyword"},
      // Layouts that are not recognised: what was found, and what is expected.
      {fitsFixture("bad_2d_image.fits"),
       "a 2-D image (NAXIS = 2: 8 x 8; 1 HDU) of no layout that is read (expected: one spectrum "
       "axis; an SDSS spSpec image with COEFF0 and COEFF1; a LAMOST image of 5 rows; an IRAF "
       "multispec image)"},
      {fitsFixture("bad_cube.fits"),
       "a data cube (NAXIS = 3: 4 x 4 x 4; 1 HDU) of no layout that is read (expected: one "
       "spectrum axis; an SDSS spSpec image with COEFF0 and COEFF1; a LAMOST image of 5 rows; an "
       "IRAF multispec image)"},
      {fitsFixture("bad_table_no_wavelength.fits"),
       "no wavelength column (WAVE, WAVELENGTH, LAMBDA or LOGLAM); the table's columns: FLUX, "
       "ERR"},
      {fitsFixture("bad_cdelt_zero.fits"), "no wavelength axis (CDELT1 is 0)"},
      {fitsFixture("bad_crval_nan.fits"), "CRVAL1 is not a finite number"},
      {fitsFixture("bad_no_dispersion.fits"), "no wavelength axis (no CRVAL1)"},
      {fitsFixture("bad_empty.fits"), "no spectrum (an empty primary array and no extension)"},
      {fitsFixture("bad_all_blank.fits"), "no valid sample (every value is blank or not finite)"},
      {fitsFixture("bad_gzip_text.gz"), "compressed, but not a FITS file"},
      {write("cut_in_data.fits", primary.substr(0, 2880 + 100)), "the file is truncated"},
      {write("cut_in_header.fits", primary.substr(0, 1000)), "the file is truncated"},
      {write("corrupt.fits.gz", corruptGzip), "the gzip stream is corrupt"},
      {write("cut.fits.gz", gzip.substr(0, gzip.size() / 2)), "the gzip stream is truncated"},
      // Axis lengths whose byte counts overflow CFITSIO's own arithmetic.
      {write("naxis1_2e61.fits", withCard(primary, "NAXIS1", "2305843009213693952")),
       "NAXIS1 is 2305843009213693952, more data than a file of at most 1024 MB holds"},
      {write("naxis2_huge.fits",
             withCard(withCard(readBytes(fitsFixture("bad_2d_image.fits")), "NAXIS1", "3000000000"),
                      "NAXIS2", "3000000000")),
       "NAXIS1 is 3000000000, more data than a file of at most 1024 MB holds"},
      {write("product_huge.fits",
             withCard(withCard(readBytes(fitsFixture("bad_2d_image.fits")), "NAXIS1", "100000"),
                      "NAXIS2", "100000")),
       "the header gives a data array of 100000 x 100000 values, more data than a file of at "
       "most 1024 MB holds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.filename().string());
    // Each file meets the same workspace. Without the reset, a change one bad file made elsewhere
    // in the workspace could carry over into the next case.
    resetWorkspace(*ws_);
    SpectrumSlot& slot = ws_->slots[2];
    // The slot gets two samples of its own first. In an empty slot, a reader that cleared it
    // before failing would go unnoticed.
    slot.pointCount = 2;
    slot.sourcePoints[0] = {5000.0f, 0.5f};
    slot.sourcePoints[1] = {5001.0f, 0.6f};
    const auto before = std::make_unique<SpectrumSlot>(slot);
    platform_testing::clearMessageBoxes();
    EXPECT_EQ(readSpectrumFile(*ws_, 2, c.path.c_str(), fakeOwner()), -1);
    // Comparing the bytes of the whole object also covers fields this test does not name, and
    // fields added to SpectrumSlot later. The copy has to be taken after the two samples are set
    // and before the read.
    EXPECT_EQ(std::memcmp(&slot, before.get(), sizeof slot), 0);
    ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);
    const auto& box = platform_testing::messageBoxes()[0];
    EXPECT_EQ(box.caption, "Read Error!");
    EXPECT_EQ(box.owner, fakeOwner());
    EXPECT_EQ(box.text, c.path.string() + "\nis not a spectrum that can be read: " + c.reason);
  }
}

// The fixtures' flux at pixel i (from 0), as tools/make_archive_fits.py writes it.
float archiveFlux(int i) {
  // The value is computed in double and rounded to float once, so it can be compared for equality.
  // It rises by 0.01 from pixel to pixel, which makes each flux show the pixel it came from: 1.0
  // is pixel 0 and 1.07 is pixel 7.
  return static_cast<float>(1.0 + 0.01 * i);
}

TEST_F(FitsSpectrumTest, ArchiveLayoutsGiveTheSpectrumTheyMeanAndSayWhichWasTaken) {
  // The axis runs in log10 of the vacuum wavelength: pixel 0 lies at 10^3.5798, about 3800.1
  // angstrom. The conversion to air comes last, after the power, because it applies to wavelengths
  // and not to their logarithms.
  const auto logLinearVacuum = [](int i) {
    return vacuumToAirAngstrom(std::pow(10.0, 3.5798 + 1e-4 * i));
  };
  const auto linear4000 = [](int i) { return 4000.0 + 0.5 * i; };
  const auto logLinearAir = [](int i) { return std::pow(10.0, 3.6 + 1e-4 * i); };
  // Log10 vacuum wavelengths stored as floats, as SDSS and LAMOST tables store them.
  const auto floatLogVacuum = [](double start, double step) {
    return [=](int i) {
      // The logarithm is rounded to float before the power is taken, as in the file. Near 3.58
      // that rounding can reach about 0.00000012, which is about 0.001 angstrom at 3800 and so as
      // large as the tolerance used below. With a double logarithm the comparison could fail.
      return vacuumToAirAngstrom(std::pow(10.0, static_cast<float>(start + step * i)));
    };
  };
  // A Chebyshev or Legendre sum of orders 0 to 2 over pixels 1 to 40, written out here.
  const auto polynomial = [](double c0, double c1, double c2, bool chebyshev, double z) {
    return [=](int i) {
      // This maps pixels 1 to 40 onto -1 to 1, the range the polynomials are defined on: i = 0
      // gives (2 - 41) / 39 = -1 and i = 39 gives (80 - 41) / 39 = 1.
      const double n = (2.0 * (i + 1) - 41.0) / 39.0;
      // The two families agree in orders 0 and 1 and differ from order 2 on. At n = 0 the
      // Chebyshev term is -1 and the Legendre term -0.5, so a reader that mixed them up would miss
      // the expected wavelengths in the middle of the axis, though not at its ends.
      const double second = chebyshev ? 2 * n * n - 1 : (3 * n * n - 1) / 2;
      // Dividing by 1 + z takes out the redshift that the file gives. In the Chebyshev case pixel
      // 0 has n = -1, so the sum is 5000 - 20 + 0.5 = 4980.5, and divided by 1.001 it is about
      // 4975.52.
      return (c0 + c1 * n + c2 * second) / (1.0 + z);
    };
  };
  const struct {
    const char* file;
    std::function<double(int)> wavelength;  // of pixel i, in air angstrom
    std::vector<int> leftOut;               // pixels masked or of inverse variance 0
    bool convertedToAir;
    const char* note;
  } cases[] = {
      {"archive_sdss_spspec.fit",
       logLinearVacuum,
       {5, 6},
       true,
       "an SDSS spSpec image: row 1 of 4, the spectrum, was read; 2 pixels of noise 0 were left "
       "out"},
      {"archive_lamost_dr5.fits",
       [](int i) {
         // Here the wavelength itself is rounded to float, not its logarithm, and this happens in
         // vacuum, before the conversion to air. It differs from floatLogVacuum only in where the
         // rounding takes place.
         return vacuumToAirAngstrom(static_cast<float>(std::pow(10.0, 3.5798 + 1e-4 * i)));
       },
       {3, 7},
       true,
       "a LAMOST DR1-DR7 image: row 1 of 5, the flux, was read at the wavelengths of row 3; 2 "
       "pixels masked (row 4) or of inverse variance 0 were left out"},
      {"archive_lamost_dr8_table.fits",
       [](int i) {
         return vacuumToAirAngstrom(static_cast<float>(std::pow(10.0, 3.5798 + 1e-4 * i)));
       },
       {3, 7},
       true,
       "2 pixels masked or of inverse variance 0 were left out"},
      {"archive_iraf_multispec_linear.fits",
       linear4000,
       {},
       false,
       "an IRAF multispec image of 3 apertures: aperture 1 was read"},
      {"archive_iraf_multispec_log.fits",
       [](int i) { return std::pow(10.0, 3.6 + 1e-4 * i); },
       {},
       false,
       ""},
      {"archive_iraf_multispec_chebyshev.fits",
       polynomial(5000, 20, 0.5, true, 0.001),
       {},
       false,
       ""},
      {"archive_iraf_multispec_legendre.fits",
       polynomial(6000, 30, -0.8, false, 0.0),
       {},
       false,
       ""},
      {"archive_iraf_apall.fits",
       linear4000,
       {},
       false,
       "an IRAF apall image of 2 apertures and 4 bands: aperture 1, band 1 (the optimal "
       "extraction), was read"},
      {"archive_eso_uves.fits",
       linear4000,
       {},
       false,
       "the flux column FLUX was read, not FLUX_REDUCED"},
      {"archive_eso_xshooter.fits",
       [](int i) { return 10.0 * (400.0 + 0.05 * i); },
       {2, 11},
       false,
       "2 pixels masked were left out"},
      // Row 3 a normalised flux, as in LAMOST's pilot and DR1 files: COEFF0/COEFF1 give the axis.
      {"archive_lamost_dr1_pilot.fits",
       logLinearVacuum,
       {3, 7},
       true,
       "a LAMOST DR1-DR7 image: row 1 of 5, the flux, was read at the wavelengths of COEFF0 and "
       "COEFF1 (row 3 holds no wavelengths); 2 pixels masked (row 4) or of inverse variance 0 "
       "were left out"},
      {"archive_lamost_mrs.fits",
       floatLogVacuum(3.6946, 2e-5),
       {4, 8},
       true,
       "a LAMOST medium-resolution file: the blue arm (COADD_B) was read, not the red arm "
       "(COADD_R); 2 pixels masked or of inverse variance 0 were left out"},
      // SDSS mask bits by their meaning: MANYBADCOLUMNS (4) and NEARBADPIXEL (6) kept, BRIGHTSKY
      // (8) and NODATA (12) left out, and inverse variance 0 (10, 12).
      {"archive_sdss_dr8_coadd.fits",
       floatLogVacuum(3.5798, 1e-4),
       {8, 10, 12},
       true,
       "3 pixels masked or of inverse variance 0 were left out"},
      {"archive_sdss_spspec_mask_bits.fit",
       logLinearVacuum,
       {5, 6, 9, 11},
       true,
       "an SDSS spSpec image: row 1 of 4, the spectrum, was read; 2 pixels of noise 0 were left "
       "out; 2 pixels masked as unusable (row 4) were left out"},
      {"archive_sdss_spplate.fits",
       logLinearVacuum,
       {2, 5},
       true,
       "an SDSS spPlate image of plate 266 holding 3 fibres: fibre 1 was read; 2 pixels of "
       "inverse variance 0 or masked as unusable were left out"},
      {"archive_harps_s1d.fits",
       [](int i) { return 3781.19 + 0.01 * i; },
       {},
       false,
       "CTYPE1 is given 2 times ('angstrom', 'pixel'): 'angstrom' was taken"},
      {"archive_mage_naxis1_late.fits",
       logLinearAir,
       {},
       false,
       "NAXIS1 stood at card 13, not right after NAXIS (card 3), and was read from there"},
      {"archive_iraf_equispec_1d.fits", logLinearAir, {}, false, ""},
      {"archive_iraf_equispec_2d.fits",
       linear4000,
       {},
       false,
       "an IRAF equispec image of 3 apertures: aperture 1 was read"},
      {"archive_iraf_equispec_apall.fits",
       logLinearAir,
       {},
       false,
       "an IRAF apall image (equispec) of 2 apertures and 4 bands: aperture 1, band 1 (the "
       "optimal extraction), was read"},
  };
  int slotIndex = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The boxes pile up across reads, and each case below asks for exactly one or none, so the
    // record has to be emptied before each file.
    platform_testing::clearMessageBoxes();
    bool convertedToAir = false;
    const fs::path path = fitsFixture(c.file);
    // The index wraps at kSlotCount, so later cases load into slots that already hold an earlier
    // spectrum. That also tests that a read replaces what was there.
    const int into = slotIndex++ % kSlotCount;  // each slot in turn
    ASSERT_EQ(readSpectrumFile(*ws_, into, path.c_str(), fakeOwner(), &convertedToAir), into);
    EXPECT_EQ(convertedToAir, c.convertedToAir);
    const SpectrumSlot& slot = ws_->slots[into];
    ASSERT_EQ(slot.pointCount, 40 - static_cast<int>(c.leftOut.size()));
    // Two counters run side by side: i is the pixel in the file and at the position in the slot.
    // When pixels 5 and 6 are left out, pixel 7 is expected at position 5. Its wavelength and flux
    // are still computed from 7, so a reader that closed the gap by shifting the axis would fail.
    int at = 0;
    for (int i = 0; i < 40; ++i) {
      if (std::find(c.leftOut.begin(), c.leftOut.end(), i) != c.leftOut.end()) continue;
      EXPECT_NEAR(slot.sourcePoints[at].wavelength, c.wavelength(i), 1e-3) << i;
      EXPECT_EQ(slot.sourcePoints[at].flux, archiveFlux(i)) << i;
      ++at;
    }
    const auto& boxes = platform_testing::messageBoxes();
    // A layout without a note must raise no box at all, so a warning that appears on a plain file
    // is a failure too. Otherwise the note is expected after the path and a line break, with a
    // full stop that is added to it.
    if (*c.note == '\0') {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].caption, "Read Warning");
      EXPECT_EQ(boxes[0].text, path.string() + "\n" + c.note + ".");
    }
  }
}

TEST_F(FitsSpectrumTest, ArchiveLayoutsThatCannotBeReadSayWhy) {
  // A 2-D image of five rows that no header calls LAMOST, and dispersions that are not read.
  std::string lamost = readBytes(fitsFixture("archive_lamost_dr5.fits"));
  // Both texts have 20 characters, so the header keeps its length and every later card its place.
  // The same care applies to the other patches in this test.
  lamost.replace(lamost.find("TELESCOP= 'LAMOST  '"), 20, "TELESCOP= 'OTHER   '");
  // Overwriting the first letter turns COEFF0 into XOEFF0, a keyword like any other that has no
  // meaning to the reader. That removes the wavelength axis without taking a card out, which would
  // move everything behind it.
  for (const char* keyword : {"COEFF0  =", "COEFF1  ="}) lamost[lamost.find(keyword)] = 'X';
  // A LAMOST image whose row 3 holds no wavelengths and that has no COEFF0 and COEFF1.
  std::string pilot = readBytes(fitsFixture("archive_lamost_dr1_pilot.fits"));
  for (const char* keyword : {"COEFF0  =", "COEFF1  ="}) pilot[pilot.find(keyword)] = 'X';
  std::string spline = readBytes(fitsFixture("archive_iraf_multispec_spline.fits"));
  std::string noDispersion = readBytes(fitsFixture("archive_iraf_multispec_log.fits"));
  const std::string dtype1 = "spec1 = \"1 1 1 3.6 0.0001";
  // The third number is the dispersion type, changed from 1 to -1. The minus sign takes one
  // character more, so 0.0001 loses its leading zero to make up for it and the text stays the same
  // length.
  noDispersion.replace(noDispersion.find(dtype1), dtype1.size(), "spec1 = \"1 1 -1 3.6 .0001");
  const struct {
    std::string bytes;
    const char* reason;
  } cases[] = {
      {lamost,
       "a 2-D image (NAXIS = 2: 40 x 5; 1 HDU) of no layout that is read (expected: one spectrum "
       "axis; an SDSS spSpec image with COEFF0 and COEFF1; a LAMOST image of 5 rows; an IRAF "
       "multispec image)"},
      {spline,
       "the multispec dispersion function 3 is not read (only Chebyshev, 1, and Legendre, 2)"},
      {pilot,
       "a LAMOST image whose row 3 holds no wavelengths (they do not rise within 1000-100000 A) "
       "and whose header gives no COEFF0 and COEFF1"},
      {noDispersion, "no wavelength axis (the multispec dispersion type is -1)"},
  };
  for (const auto& c : cases) {
    std::vector<SpectrumPoint> samples;
    FitsReadInfo info{};
    std::string error;
    EXPECT_FALSE(readFitsSpectrumFromMemory(c.bytes.data(), c.bytes.size(), samples, kMaxPoints,
                                            info, error));
    EXPECT_EQ(error, c.reason);
  }
}

TEST_F(FitsSpectrumTest, TileCompressedImagesAreRefusedBeforeCfitsioReadsThem) {
  // A sound gzip-tiled image; one whose tile descriptor (its byte count, then its offset in the
  // heap, the table's one row) claims gigabytes; one of tiles of size 0, which CFITSIO divides
  // by; and one whose ZIMAGE is a number, which CFITSIO takes as true.
  const std::string bytes = readBytes(fitsFixture("compressed_gzip_tiles_image.fits"));
  std::string hugeTile = bytes;
  // The table's data begin with the last block of 2880 bytes, and its one row starts there. The
  // first 4 bytes of the descriptor are the byte count, so only that changes and the offset behind
  // it stays.
  hugeTile.replace(bytes.size() - 2880, 4, "\xd1\xe2\xf3\x72");
  for (const std::string& image :
       {bytes, hugeTile, withCard(bytes, "ZTILE1", "0"), withCard(bytes, "ZIMAGE", "1")}) {
    std::vector<SpectrumPoint> samples;
    FitsReadInfo info{};
    std::string error;
    EXPECT_FALSE(
        readFitsSpectrumFromMemory(image.data(), image.size(), samples, kMaxPoints, info, error));
    // All four inputs must give the same words. The damaged ones would fail in other ways if the
    // tiles were decoded, so one common reason shows that the header alone decides and that the
    // tile size and descriptor play no part in it.
    EXPECT_EQ(error,
              "a tile-compressed image (GZIP_1), which is not read: decompress it first (funpack)");
  }
}

TEST_F(FitsSpectrumTest, EveryFuzzCorpusInputFailsWithAReasonOrGivesOrderedFiniteSamples) {
  // Inputs the fuzzer found: tiles whose descriptors made CFITSIO ask for gigabytes, a Rice tile
  // its decoder read past the end of, a tile size CFITSIO divided by as 0 (also behind an image
  // whose HDUs were counted), and garbled table keywords after which CFITSIO went on with a
  // column count it never set.
  const auto refusedAs = [](const std::string& method) {
    return "a tile-compressed image (" + method +
           "), which is not read: decompress it first "
           "(funpack)";
  };
  // Only the files listed here have their reason fixed. Any other file in the corpus has to meet
  // just the general rule below, so a new input can be dropped into the folder without an entry. A
  // listed name that is no longer in the folder is not noticed.
  const std::map<std::string, std::string> reasons = {
      {"header_claims_a_huge_allocation.fits",
       "the table's header lacks a valid PCOUNT as its card 6"},
      {"naxis1_followed_by_a_stray_byte.fits",
       "the table's header lacks a valid NAXIS1 as its card 4"},
      {"rice_tile_read_past_its_end.fits", refusedAs("RICE_1")},
      {"tile_size_read_as_0.fits", refusedAs("RICE_1")},
      {"tile_descriptor_claims_gigabytes_gzip.fits", refusedAs("GZIP_1")},
      {"tile_descriptor_claims_gigabytes_rice.fits", refusedAs("RICE_1")},
      // Counting the HDUs for the message walked past the guard into a tile header.
      {"hdu_count_reached_a_tile_header_dividing_by_0.fits",
       "a 2-D image (NAXIS = 2: 40 x 4; 1 HDU) of no layout that is read (expected: one spectrum "
       "axis; an SDSS spSpec image with COEFF0 and COEFF1; a LAMOST image of 5 rows; an IRAF "
       "multispec image)"},
  };
  const fs::path corpus = fs::path(KORVA_SOURCE_DIR) / "fuzz" / "corpus" / "fits";
  int files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(corpus)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    ++files;
    std::vector<SpectrumPoint> samples;
    FitsReadInfo info{};
    std::string error;
    const bool read = readFitsSpectrum(entry.path().c_str(), samples, kMaxPoints, info, error);
    if (reasons.count(name) != 0) {
      EXPECT_EQ(error, reasons.at(name));
    }
    if (!read) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    // A successful read has to deliver something: a file whose values are all blank counts as a
    // failure with a reason, not as an empty spectrum.
    ASSERT_FALSE(samples.empty());
    for (std::size_t i = 0; i < samples.size(); ++i) {
      ASSERT_TRUE(std::isfinite(samples[i].wavelength) && std::isfinite(samples[i].flux)) << i;
      // Equal neighbours are allowed, since the reader keeps samples that share a wavelength. The
      // check on i comes first so that sample 0 is not compared with one before it.
      ASSERT_TRUE(i == 0 || samples[i - 1].wavelength <= samples[i].wavelength) << i;
    }
  }
  // An empty folder would let the loop pass without testing anything.
  EXPECT_GT(files, 0);
}

TEST_F(FitsSpectrumTest, SamplesOutOfOrderAreSortedKeepingEqualWavelengthsInFileOrder) {
  // Writes a table of one row per sample with WAVE and FLUX as doubles. CFITSIO's calls do nothing
  // once status is set, so one check at the end covers them all. That check is an EXPECT because
  // an ASSERT returns without a value, which this lambda cannot do. The file is closed before its
  // path is handed out.
  const auto tableOf = [this](const char* name, std::vector<double> wave,
                              std::vector<double> flux) {
    const fs::path path = dir_ / name;
    char* names[] = {const_cast<char*>("WAVE"), const_cast<char*>("FLUX")};
    char* forms[] = {const_cast<char*>("D"), const_cast<char*>("D")};
    fitsfile* file = nullptr;
    int status = 0;
    fits_create_file(&file, path.c_str(), &status);
    // A table can only be an extension, so the file needs a primary array before it. This one has
    // no axes and holds no data.
    fits_create_img(file, FLOAT_IMG, 0, nullptr, &status);
    fits_create_tbl(file, BINARY_TBL, static_cast<LONGLONG>(wave.size()), 2, names, forms, nullptr,
                    "SPECTRUM", &status);
    fits_write_col(file, TDOUBLE, 1, 1, 1, static_cast<LONGLONG>(wave.size()), wave.data(),
                   &status);
    fits_write_col(file, TDOUBLE, 2, 1, 1, static_cast<LONGLONG>(flux.size()), flux.data(),
                   &status);
    fits_close_file(file, &status);
    EXPECT_EQ(status, 0);
    return path;
  };
  // The flux numbers the rows in file order, so it shows how ties were settled. In the first table
  // 4001 stands in rows 2 and 4, and the result must give flux 2 before 4. In the last one a plain
  // reversal would give 3 before 2 at 4001, where 2 before 3 is expected.
  const struct {
    fs::path path;
    std::vector<SpectrumPoint> expected;
  } cases[] = {
      {tableOf("mixed.fits", {4003, 4001, 4002, 4001, 4000}, {1, 2, 3, 4, 5}),
       {{4000, 5}, {4001, 2}, {4001, 4}, {4002, 3}, {4003, 1}}},
      {tableOf("descending.fits", {4002, 4001, 4000}, {1, 2, 3}),
       {{4000, 3}, {4001, 2}, {4002, 1}}},
      // Descending but for two equal ones, which keep their order: no mere reversal.
      {tableOf("descending_equal.fits", {4002, 4001, 4001, 4000}, {1, 2, 3, 4}),
       {{4000, 4}, {4001, 2}, {4001, 3}, {4002, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.filename().string());
    std::vector<SpectrumPoint> samples;
    FitsReadInfo info{};
    std::string error;
    ASSERT_TRUE(readFitsSpectrum(c.path.c_str(), samples, kMaxPoints, info, error)) << error;
    ASSERT_EQ(samples.size(), c.expected.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
      EXPECT_EQ(samples[i].wavelength, c.expected[i].wavelength) << i;
      EXPECT_EQ(samples[i].flux, c.expected[i].flux) << i;
    }
  }
}

TEST_F(FitsSpectrumTest, GzipMembersAreAllReadUpToALimitThatIsNamed) {
  const std::string primary = readBytes(fitsFixture("image_primary.fits"));
  // `cat a.gz b.gz`: the members' contents follow one another.
  const std::size_t half = primary.size() / 2;
  // The file is cut in half before it is compressed, so neither member holds a whole FITS file.
  // All 64 samples come out only if the contents of both are joined before they are parsed.
  const std::string members = gzipped(primary.substr(0, half)) + gzipped(primary.substr(half));
  std::vector<SpectrumPoint> samples;
  FitsReadInfo info{};
  std::string error;
  ASSERT_TRUE(
      readFitsSpectrumFromMemory(members.data(), members.size(), samples, kMaxPoints, info, error))
      << error;
  EXPECT_EQ(samples.size(), 64u);
  // Bytes after the last member that start no other are ignored, as before.
  const std::string trailing = gzipped(primary) + std::string(10, '\0');
  EXPECT_TRUE(readFitsSpectrumFromMemory(trailing.data(), trailing.size(), samples, kMaxPoints,
                                         info, error));

  // A small bomb: a header, then zeros past the limit of decompressed content.
  std::string bomb = primary.substr(0, 2880);
  // One byte past the limit is the smallest content that must be refused, so this tests the
  // boundary itself. The zeros compress so well that the result stays under 1 MB, as the check
  // below confirms, and a limit on the size of the input alone would not catch it.
  bomb.resize(kMaxDecompressedFitsBytes + 1, '\0');
  const std::string compressed = gzipped(bomb);
  bomb = std::string();
  EXPECT_LT(compressed.size(), std::size_t{1} << 20);
  EXPECT_FALSE(readFitsSpectrumFromMemory(compressed.data(), compressed.size(), samples, kMaxPoints,
                                          info, error));
  EXPECT_EQ(error, "the gzip stream decompresses to more than 128 MB, the most that is read");
}

TEST_F(FitsSpectrumTest, NamesThatCfitsioWouldParseOpenThatVeryFile) {
  // CFITSIO would read "spec.fits[1]" as the first extension of spec.fits, and "spec.fits+1"
  // likewise: here each names a file of its own.
  fs::copy_file(fitsFixture("table_rows.fits"), dir_ / "spec.fits");
  for (const char* name : {"spec.fits[1]", "spec.fits+1", "spec.fits[SPECTRUM][col FLUX=0]"}) {
    fs::copy_file(fitsFixture("image_nan_inf.fits"), dir_ / name);
    std::vector<SpectrumPoint> samples;
    FitsReadInfo info{};
    std::string error;
    ASSERT_TRUE(readFitsSpectrum((dir_ / name).c_str(), samples, kMaxPoints, info, error))
        << name << ": " << error;
    // The count tells which file was opened: image_nan_inf.fits has 6 valid samples, while the
    // table copied to spec.fits has as many as spectrum.txt, 64. Had the brackets or the plus sign
    // been taken as CFITSIO syntax, the table would have been read instead.
    EXPECT_EQ(samples.size(), 6u) << name;
  }
  std::vector<SpectrumPoint> samples;
  FitsReadInfo info{};
  std::string error;
  EXPECT_FALSE(
      readFitsSpectrum((dir_ / "absent.fits[1]").c_str(), samples, kMaxPoints, info, error));
}

TEST_F(FitsSpectrumTest, OnlyContentChoosesTheReader) {
  // A text spectrum named like FITS reads as text; FITS named like text reads as FITS.
  fs::copy_file(fitsFixture("spectrum.txt"), dir_ / "text.fits");
  fs::copy_file(fitsFixture("image_primary.fits"), dir_ / "image.txt");
  EXPECT_EQ(readSpectrumFile(*ws_, 0, (dir_ / "text.fits").c_str(), fakeOwner()), 0);
  EXPECT_EQ(readSpectrumFile(*ws_, 1, (dir_ / "image.txt").c_str(), fakeOwner()), 1);
  EXPECT_EQ(ws_->slots[0].pointCount, 64);
  EXPECT_EQ(ws_->slots[1].pointCount, 64);
  // Comparing bytes is stricter than comparing within a tolerance: the text and the FITS file must
  // give the same floats, bit for bit, over all 64 samples.
  EXPECT_EQ(std::memcmp(ws_->slots[0].sourcePoints, ws_->slots[1].sourcePoints,
                        64 * sizeof(SpectrumPoint)),
            0);
  EXPECT_TRUE(platform_testing::messageBoxes().empty());
  // A FITS keyword fills 8 characters, so the '=' belongs in the 9th. "SIMPLE =" has it in the 8th
  // and is taken for text, while "SIMPLE  =" has it in the right place and 9 bytes are enough to
  // decide.
  EXPECT_FALSE(startsLikeFits("SIMPLE =", 8));
  EXPECT_TRUE(startsLikeFits("SIMPLE  =", 9));
}

}  // namespace

TEST_F(FitsSpectrumTest, TheOptionsChooseTheFibreApertureAndBandAndSayWhyNot) {
  const struct {
    const char* file;
    // The three numbers are the fibre, the aperture and the band, counted from 1. A 0 leaves the
    // choice to the reader, which then takes the first: {0, 2, 0} on the apall image gives
    // aperture 2, band 1. Numbers out of range, such as fibre 4 of 3 or aperture -1, are refused
    // and not clamped.
    FitsReadOptions options;
    // Each spectrum in a fixture has its own offset, so the first flux shows which one was read:
    // fibre 2 starts at 1.0 + 20.0 = 21.0 and aperture 2 of the equispec image at 1.0 + 5.0 = 6.0.
    // Cases that are refused do not use this value.
    float firstFlux;          // of the spectrum chosen, at its first kept pixel
    std::size_t samples;      // kept
    const char* noteOrError;  // the note when read, else the reason
  } cases[] = {
      {"archive_sdss_spplate.fits",
       {2, 0, 0},
       archiveFlux(0) + 20.0f,
       39,
       "an SDSS spPlate image of plate 266 holding 3 fibres: fibre 2 was read; 1 pixel of "
       "inverse variance 0 or masked as unusable was left out"},
      {"archive_sdss_spplate.fits",
       {4, 0, 0},
       0.0f,
       0,
       "fibre 4 was asked for; the plate holds 3 fibres"},
      {"archive_iraf_equispec_2d.fits",
       {0, 2, 0},
       archiveFlux(0) + 5.0f,
       40,
       "an IRAF equispec image of 3 apertures: aperture 2 was read"},
      {"archive_iraf_equispec_apall.fits",
       {0, 1, 2},
       archiveFlux(0) + 7.0f,
       40,
       "an IRAF apall image (equispec) of 2 apertures and 4 bands: aperture 1, band 2, was read"},
      {"archive_iraf_equispec_apall.fits",
       {0, 1, 5},
       0.0f,
       0,
       "band 5 was asked for; the image holds 4 bands"},
      {"archive_iraf_multispec_linear.fits",
       {0, 3, 0},
       archiveFlux(0) + 9.0f,
       40,
       "an IRAF multispec image of 3 apertures: aperture 3 was read"},
      {"archive_iraf_apall.fits",
       {0, 2, 0},
       archiveFlux(0) + 3.0f,
       40,
       "an IRAF apall image of 2 apertures and 4 bands: aperture 2, band 1 (the optimal "
       "extraction), was read"},
      {"archive_iraf_multispec_linear.fits",
       {0, -1, 0},
       0.0f,
       0,
       "aperture -1 was asked for; the image holds 3 apertures"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.noteOrError);
    std::vector<SpectrumPoint> samples;
    FitsReadInfo info{};
    std::string error;
    const bool read =
        readFitsSpectrum(fitsFixture(c.file).c_str(), samples, kMaxPoints, info, error, c.options);
    // A sample count of 0 in the table marks a case that must be refused, so the one field serves
    // both as the expected length and as the expected outcome.
    EXPECT_EQ(read, c.samples > 0);
    EXPECT_EQ(read ? info.note : error, c.noteOrError);
    if (!read) continue;
    ASSERT_EQ(samples.size(), c.samples);
    EXPECT_EQ(samples[0].flux, c.firstFlux);
  }
}

TEST_F(FitsSpectrumTest, HdusAreCountedOnlyAsFarAsTheHeaderGuardPassesThem) {
  // An image of no layout, then an extension whose header CFITSIO must not parse: the message
  // counts the HDUs before it.
  std::string extension = "XTENSION= 'IMAGE   '";
  extension.resize(80, ' ');
  extension += std::string("BITPIX  =                  -32") + std::string(49, ' ');
  extension += std::string("NAXIS   =                    0") + std::string(49, ' ');
  extension += std::string("PCOUNT  =                    0") + std::string(49, ' ');
  extension += std::string("GCOUNT  =                    1") + std::string(49, ' ');
  // A string longer than a value field, which CFITSIO cuts short and reads on, counting the HDU.
  std::string overlong = "OBJECT= '" + std::string(69, 'x') + "'";
  overlong.resize(80, ' ');
  extension += overlong + "END" + std::string(77, ' ');
  // A FITS header fills whole blocks of 2880 bytes, so the cards are padded with spaces up to that
  // length.
  extension.resize(2880, ' ');
  // The image in front is the unchanged fixture from the test of bad files. Its refusal must read
  // exactly as it does there, with 1 HDU, although a second header now follows: the extension may
  // change neither the reason nor the count.
  const std::string bytes = readBytes(fitsFixture("bad_2d_image.fits")) + extension;
  std::vector<SpectrumPoint> samples;
  FitsReadInfo info{};
  std::string error;
  EXPECT_FALSE(
      readFitsSpectrumFromMemory(bytes.data(), bytes.size(), samples, kMaxPoints, info, error));
  EXPECT_EQ(error,
            "a 2-D image (NAXIS = 2: 8 x 8; 1 HDU) of no layout that is read (expected: one "
            "spectrum axis; an SDSS spSpec image with COEFF0 and COEFF1; a LAMOST image of 5 "
            "rows; an IRAF multispec image)");
}
