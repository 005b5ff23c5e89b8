// Writes the FITS spectra of the tests (tests/workspace/fixtures/fits/) and of the demo
// workspace (data/demo/fits/): one file per layout the reader takes, the same spectrum beside
// them as text, and the malformed files the tests expect it to refuse. Deterministic: no date,
// no random numbers, the same bytes on every run.
//
// Usage: make_fits_spectra <fixture directory> <demo directory> <demo text spectrum>
// e.g.   build/tools/make_fits_spectra tests/workspace/fixtures/fits data/demo/fits
//            data/demo/g2v_demo.txt
#include <fitsio.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fits/vacuum_to_air.h"
#include "workspace/spectrum_text.h"

namespace {

// The two arrays run in parallel: flux[i] belongs to wavelength[i], and loops take their count
// from either one, so both must have the same length.
struct Spectrum {
  std::vector<double> wavelength;  // angstrom, air
  std::vector<float> flux;
};

// Prefix of every file that create and writeText open. main sets it before each of the two
// writers, which lets both share the same helpers.
std::string outputDir;

// CFITSIO calls do nothing when handed a status that is already nonzero, so several calls can
// share one status and be checked once after the last; the first failure is the one reported. A
// failure ends the program with exit code 1, so callers need no error path.
void check(int status, const std::string& what) {
  if (status == 0) return;
  char text[FLEN_STATUS];
  fits_get_errstatus(status, text);
  std::fprintf(stderr, "make_fits_spectra: %s: %s\n", what.c_str(), text);
  std::exit(1);
}

// The vacuum wavelength whose air wavelength is `air`, by Newton's method on the conversion.
double airToVacuumAngstrom(double air) {
  // The air value is a close first guess, since the two scales differ by only about an angstrom
  // here. The slope is a forward difference over 0.001 angstrom and is close to 1, so each pass
  // removes nearly all the remaining error; the fixed 20 passes replace a convergence test.
  double vacuum = air;
  for (int i = 0; i < 20; ++i) {
    const double step = 1e-3;
    const double slope = (vacuumToAirAngstrom(vacuum + step) - vacuumToAirAngstrom(vacuum)) / step;
    vacuum -= (vacuumToAirAngstrom(vacuum) - air) / slope;
  }
  return vacuum;
}

// A flux as the text file holds it, so that text and FITS hold the very same float.
float roundedFlux(double flux) {
  char text[32];
  // "%f" keeps six decimals, the same format writeText prints: 0.123456789 becomes 0.123457 and
  // then the nearest float to that.
  std::snprintf(text, sizeof text, "%f", flux);
  return std::strtof(text, nullptr);
}

// Wavelengths are cut to two decimals. The linear grid loses nothing by this, but the logarithmic
// one does: its second sample, 3902.2457, is written as 3902.25.
void writeText(const std::string& name, const Spectrum& s) {
  std::FILE* file = std::fopen((outputDir + "/" + name).c_str(), "w");
  // Borrows a CFITSIO status code so that check prints the message and exits; the loop below never
  // sees a null file.
  if (file == nullptr) check(FILE_NOT_CREATED, name);
  for (std::size_t i = 0; i < s.flux.size(); ++i) {
    std::fprintf(file, "%8.2f %f\n", s.wavelength[i], static_cast<double>(s.flux[i]));
  }
  std::fclose(file);
}

// The leading "!" makes CFITSIO replace an existing file; without it a second run into the same
// directory would fail. A name ending in .gz makes CFITSIO compress the output. The caller must
// pass the handle to close.
fitsfile* create(const std::string& name) {
  fitsfile* file = nullptr;
  int status = 0;
  fits_create_file(&file, ("!" + outputDir + "/" + name).c_str(), &status);
  check(status, name);
  return file;
}

// Buffered data may reach the disk only here, so the status of closing matters as much as that of
// writing.
void close(fitsfile* file) {
  int status = 0;
  fits_close_file(file, &status);
  check(status, "close");
}

// The key overloads write to the current header unit, so they must follow the call that creates
// it. The argument's type picks the overload: 1.0 is written as a real number, -32768L as an
// integer, and a plain int would be ambiguous.
void key(fitsfile* file, const char* name, double value) {
  int status = 0;
  fits_write_key(file, TDOUBLE, name, &value, nullptr, &status);
  check(status, name);
}
void key(fitsfile* file, const char* name, long value) {
  int status = 0;
  fits_write_key(file, TLONG, name, &value, nullptr, &status);
  check(status, name);
}
// CFITSIO takes a non-const pointer but only reads the value, hence the cast.
void key(fitsfile* file, const char* name, const char* value) {
  int status = 0;
  fits_write_key(file, TSTRING, name, const_cast<char*>(value), nullptr, &status);
  check(status, name);
}
// Writes the header record as given, without formatting a number, so a header can hold a value
// such as NaN that FITS does not define.
void card(fitsfile* file, const char* text) {
  int status = 0;
  fits_write_record(file, text, &status);
  check(status, text);
}

// Zero axes give a header with no data. FITS requires a primary unit ahead of any extension, so
// tables and image extensions need this first.
void emptyPrimary(fitsfile* file) {
  int status = 0;
  fits_create_img(file, FLOAT_IMG, 0, nullptr, &status);
  check(status, "empty primary");
}

// A float image of the given axes (in the primary array, or in a new extension after an empty
// primary when `extension`), holding `values` in order.
void image(fitsfile* file, const std::vector<long>& axes, const std::vector<float>& values,
           bool extension = false) {
  if (extension) emptyPrimary(file);
  int status = 0;
  // The new image becomes the current unit, so keys written afterwards land in its header, also
  // when it is an extension. The product of the axes must equal the number of values, as 8 by 8
  // does for 64.
  fits_create_img(file, FLOAT_IMG, static_cast<int>(axes.size()), const_cast<long*>(axes.data()),
                  &status);
  fits_write_img(file, TFLOAT, 1, static_cast<long long>(values.size()),
                 const_cast<float*>(values.data()), &status);
  check(status, "image");
}

// The three pointers are not owned and must stay valid until table returns. The form is a FITS
// column format: "D" is one double per row, "64D" is 64 of them in one cell. The values lie row
// after row.
struct Column {
  const char* name;
  const char* form;
  const char* unit;
  std::vector<double> values;
};

// A binary table extension after an empty primary; every column holds `rows` cells of the same
// number of values.
void table(fitsfile* file, const std::vector<Column>& columns, long rows, const char* extname,
           bool primaryDone = false) {
  // A caller that has already made the primary, to put keys in it, passes primaryDone; otherwise a
  // second empty image would come before the table.
  if (!primaryDone) emptyPrimary(file);
  std::vector<char*> names;
  std::vector<char*> forms;
  std::vector<char*> units;
  for (const Column& c : columns) {
    names.push_back(const_cast<char*>(c.name));
    forms.push_back(const_cast<char*>(c.form));
    units.push_back(const_cast<char*>(c.unit));
  }
  int status = 0;
  fits_create_tbl(file, BINARY_TBL, rows, static_cast<int>(columns.size()), names.data(),
                  forms.data(), units.data(), extname, &status);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    // Values go in as doubles and CFITSIO converts them to the column's own format. Writing starts
    // at row 1, element 1 and runs on through the rows, so the same call fills 64 rows of one
    // value or one row of 64. Columns count from 1, hence c + 1.
    fits_write_col(file, TDOUBLE, static_cast<int>(c + 1), 1, 1,
                   static_cast<long long>(columns[c].values.size()),
                   const_cast<double*>(columns[c].values.data()), &status);
  }
  check(status, "table");
}

// Pixel p, counted from 1, lies at CRVAL1 + CDELT1 * (p - CRPIX1).
void linearAxis(fitsfile* file, double crval, double cdelt, double crpix) {
  key(file, "CRVAL1", crval);
  key(file, "CDELT1", cdelt);
  key(file, "CRPIX1", crpix);
}

// Widening a float to double is exact, so an "E" column ends up with the very same float.
std::vector<double> asDouble(const std::vector<float>& values) {
  return {values.begin(), values.end()};
}

// The spectrum of the tests: 64 samples, 3900 to 4057.5 angstrom in steps of 2.5, with the
// Ca II H and K lines in it.
Spectrum testSpectrum(bool logarithmic) {
  // The logarithmic variant has the same 64 samples but steps of 0.00025 in log10, so it ends near
  // 4044.0 angstrom instead of 4057.5.
  Spectrum s;
  for (int i = 0; i < 64; ++i) {
    const double w =
        logarithmic ? std::pow(10.0, std::log10(3900.0) + i * 2.5e-4) : 3900.0 + 2.5 * i;
    // A level of 1 with two Gaussian dips and a ripple that follows the sample index, not the
    // wavelength. On the linear grid, sample 13 at 3932.5 has a dip of 0.368 and a ripple of
    // 0.026, giving 0.658.
    const double flux = 1.0 - 0.4 * std::exp(-std::pow((w - 3933.66) / 4.0, 2)) -
                        0.3 * std::exp(-std::pow((w - 3968.47) / 4.0, 2)) +
                        0.05 * std::sin(i / 5.0);
    s.wavelength.push_back(w);
    s.flux.push_back(roundedFlux(flux));
  }
  return s;
}

// Each block writes one file: the image or table first, then the keys that describe its axis,
// since keys go to the current unit. Most layouts carry the samples of s or logS, whose text
// versions are written first.
void writeFixtures() {
  const Spectrum s = testSpectrum(false);
  const Spectrum logS = testSpectrum(true);
  writeText("spectrum.txt", s);
  writeText("spectrum_log.txt", logS);
  const long n = static_cast<long>(s.flux.size());

  for (const char* name : {"image_primary.fits", "image_primary.fits.gz"}) {
    fitsfile* f = create(name);
    image(f, {n}, s.flux);
    key(f, "CTYPE1", "LINEAR");
    // Pixel 1 is then at 3925 + 2.5 * (1 - 11) = 3900, the start of s.
    linearAxis(f, 3925.0, 2.5, 11.0);  // pixel 11 at 3925 angstrom
    close(f);
  }
  {
    fitsfile* f = create("image_extension_nm.fits");
    image(f, {n}, s.flux, true);
    key(f, "CRVAL1", 390.0);  // no CRPIX1: pixel 1
    // The step stands in CD1_1 with no CDELT1; 0.25 nm is the 2.5 angstrom of s.
    key(f, "CD1_1", 0.25);
    key(f, "CUNIT1", "nm");
    close(f);
  }
  {
    fitsfile* f = create("image_descending_um.fits");
    // Flux is reversed along with the axis, so each value keeps its wavelength: pixel 1 is 4057.5
    // angstrom and pixel 64 is 0.40575 - 63 * 0.00025 = 0.39 um.
    image(f, {n}, std::vector<float>(s.flux.rbegin(), s.flux.rend()));
    linearAxis(f, 0.40575, -0.00025, 1.0);
    key(f, "CUNIT1", "um");
    close(f);
  }
  {
    fitsfile* f = create("image_log_dcflag.fits");
    image(f, {n}, logS.flux);
    // The axis counts in log10 of the wavelength; DC-FLAG = 1 is what marks it so, as no CTYPE1 is
    // written.
    linearAxis(f, std::log10(3900.0), 2.5e-4, 1.0);
    key(f, "DC-FLAG", 1.0);
    close(f);
  }
  {
    fitsfile* f = create("image_wave_log_air.fits");
    image(f, {n}, logS.flux);
    key(f, "CTYPE1", "WAVE-LOG");
    linearAxis(f, std::log10(3900.0), 2.5e-4, 1.0);
    // WAVE by itself names vacuum wavelength in the FITS standard, while logS is in air; this key
    // states that.
    key(f, "AIRORVAC", "air");
    close(f);
  }
  {
    // The WCS "-LOG" form: pixel p at CRVAL1 * exp(CDELT1 * (p - 1) / CRVAL1).
    fitsfile* f = create("image_awav_log_wcs.fits");
    image(f, {n}, logS.flux);
    key(f, "CTYPE1", "AWAV-LOG");
    // In this form CDELT1 is the step in angstrom at the reference pixel, about 2.245. Pixel 2
    // comes to 3900 * exp(2.245 / 3900) = 3902.2457, the second sample of logS.
    linearAxis(f, 3900.0, 3900.0 * std::log(10.0) * 2.5e-4, 1.0);
    close(f);
  }
  {
    fitsfile* f = create("image_ctype_wave.fits");
    image(f, {n}, s.flux);
    // The axis carries the numbers of s unconverted under the vacuum name. Taken as vacuum, 3900
    // is about 3898.9 in air.
    key(f, "CTYPE1", "WAVE");
    linearAxis(f, 3900.0, 2.5, 1.0);
    close(f);
  }
  // The grid of s moved to vacuum, so that converting it back to air gives the wavelengths of
  // spectrum.txt.
  std::vector<double> vacuum;
  std::vector<double> logVacuum;
  for (double w : s.wavelength) {
    vacuum.push_back(airToVacuumAngstrom(w));
    logVacuum.push_back(std::log10(vacuum.back()));
  }
  {
    fitsfile* f = create("table_rows.fits");
    table(f,
          {{"Wavelength", "D", "Angstrom", s.wavelength},
           {"Flux", "E", "", asDouble(s.flux)},
           {"ivar", "E", "", std::vector<double>(s.flux.size(), 100.0)}},
          n, "SPECTRUM");
    close(f);
  }
  {
    std::vector<double> nm;
    for (double w : s.wavelength) nm.push_back(w / 10.0);
    fitsfile* f = create("table_array_nm.fits");
    // One row whose cells hold the whole spectrum. The 64 in the forms must match the sample count
    // of testSpectrum.
    table(f,
          {{"lambda", "64D", "nm", nm},
           {"mask", "64J", "", std::vector<double>(s.flux.size(), 0.0)},
           {"FLUX_DENSITY", "64E", "", asDouble(s.flux)}},
          1, "SPECTRUM");
    close(f);
  }
  {
    fitsfile* f = create("table_two_columns.fits");
    table(f, {{"WAVE", "D", "", s.wavelength}, {"counts", "E", "", asDouble(s.flux)}}, n, "SPEC");
    close(f);
  }
  {
    fitsfile* f = create("table_loglam_vacuum.fits");
    // Flux comes ahead of the wavelength column here, and loglam has no unit: it is log10 of the
    // vacuum wavelength in angstrom.
    table(f,
          {{"flux", "E", "", asDouble(s.flux)},
           {"loglam", "D", "", logVacuum},
           {"ivar", "E", "", std::vector<double>(s.flux.size(), 100.0)}},
          n, "COADD");
    close(f);
  }
  {
    fitsfile* f = create("table_airorvac_vac.fits");
    // The key belongs in the primary header, so it is written while that unit is current, before
    // the table adds its own.
    emptyPrimary(f);
    key(f, "AIRORVAC", "vac");
    table(f, {{"WAVE", "D", "", vacuum}, {"FLUX", "E", "", asDouble(s.flux)}}, n, "SPEC", true);
    close(f);
  }
  {
    // 16-bit integers with a BLANK value at pixels 3 and 6 (from 1).
    fitsfile* f = create("image_blank_int16.fits");
    long axis = 8;
    int status = 0;
    fits_create_img(f, SHORT_IMG, 1, &axis, &status);
    // The stored integers are written as they are; this key is what tells a reader that -32768
    // means no value.
    key(f, "BLANK", -32768L);
    const short values[8] = {10, 20, -32768, 40, 50, -32768, 70, 80};
    fits_write_img(f, TSHORT, 1, 8, const_cast<short*>(values), &status);
    check(status, "blank image");
    linearAxis(f, 4000.0, 1.0, 1.0);
    close(f);
  }
  {
    // NaN at pixel 2, infinity at pixel 5.
    fitsfile* f = create("image_nan_inf.fits");
    image(f, {8}, {1.0f, NAN, 3.0f, 4.0f, INFINITY, 6.0f, 7.0f, 8.0f});
    linearAxis(f, 4000.0, 1.0, 1.0);
    close(f);
  }
  {
    fitsfile* f = create("image_16001_samples.fits");
    // One byte per sample keeps the file small. The axis below runs from 3000 to 3000 + 16000 *
    // 0.125 = 5000 angstrom.
    long axis = 16001;
    int status = 0;
    fits_create_img(f, BYTE_IMG, 1, &axis, &status);
    std::vector<unsigned char> values(16001);
    // The remainder stays within 0 to 250 and so fits a byte; the last sample is 16000 mod 251 =
    // 187.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<unsigned char>(i % 251);
    fits_write_img(f, TBYTE, 1, 16001, values.data(), &status);
    check(status, "long image");
    linearAxis(f, 3000.0, 0.125, 1.0);
    close(f);
  }

  // Files that hold no spectrum the reader can take.
  {
    fitsfile* f = create("bad_2d_image.fits");
    // The axis keys are in order, so the second dimension is the only thing that sets this file
    // apart from a plain spectrum.
    image(f, {8, 8}, std::vector<float>(64, 1.0f));
    linearAxis(f, 4000.0, 1.0, 1.0);
    close(f);
  }
  {
    fitsfile* f = create("bad_cube.fits");
    image(f, {4, 4, 4}, std::vector<float>(64, 1.0f));
    close(f);
  }
  {
    fitsfile* f = create("bad_table_no_wavelength.fits");
    table(f, {{"FLUX", "E", "", asDouble(s.flux)}, {"ERR", "E", "", asDouble(s.flux)}}, n, "SPEC");
    close(f);
  }
  {
    fitsfile* f = create("bad_cdelt_zero.fits");
    image(f, {n}, s.flux);
    // A zero step puts every pixel at 4000 angstrom.
    linearAxis(f, 4000.0, 0.0, 1.0);
    close(f);
  }
  {
    fitsfile* f = create("bad_crval_nan.fits");
    image(f, {n}, s.flux);
    card(f, "CRVAL1  =                  NaN");
    key(f, "CDELT1", 1.0);
    close(f);
  }
  {
    fitsfile* f = create("bad_no_dispersion.fits");
    image(f, {n}, s.flux);
    close(f);
  }
  {
    fitsfile* f = create("bad_empty.fits");
    emptyPrimary(f);
    close(f);
  }
  {
    fitsfile* f = create("bad_all_blank.fits");
    // The axis is usable but no sample has a value.
    image(f, {4}, std::vector<float>(4, NAN));
    linearAxis(f, 4000.0, 1.0, 1.0);
    close(f);
  }
  {
    // gzip of a text spectrum: compressed, but not FITS.
    gzFile gz = gzopen((outputDir + "/bad_gzip_text.gz").c_str(), "wb9");
    const char text[] = "3900.00 1.0\n3902.50 0.9\n";
    // One less than the array's size leaves out the terminating zero byte.
    gzwrite(gz, text, sizeof text - 1);
    gzclose(gz);
  }
}

// Reads a spectrum text file with the program's own reader.
Spectrum readText(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) check(FILE_NOT_OPENED, path);
  std::string bytes;
  char block[65536];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
    bytes.append(block, got);
  std::fclose(file);
  // The parser is given room for kMaxPoints points and returns how many it filled; only those are
  // copied.
  std::vector<SpectrumPoint> points(kMaxPoints);
  bool overflowed = false;
  const int count =
      parseSpectrumText(bytes.data(), bytes.size(), points.data(), kMaxPoints, overflowed);
  Spectrum s;
  for (int i = 0; i < count; ++i) {
    s.wavelength.push_back(points[i].wavelength);
    s.flux.push_back(points[i].flux);
  }
  return s;
}

// The flux of `s` at `w` by linear interpolation (s ascending, w inside it).
float fluxAt(const Spectrum& s, double w) {
  // Starting at 1 keeps j - 1 valid, and stopping at the last index means a w that rounding puts
  // just past the end is extrapolated from the last pair instead of reading beyond the arrays.
  std::size_t j = 1;
  while (j + 1 < s.wavelength.size() && s.wavelength[j] < w) ++j;
  // Between 3900 and 3902.5, w = 3901 gives t = 0.4. Two equal neighbouring wavelengths would
  // divide by zero.
  const double t = (w - s.wavelength[j - 1]) / (s.wavelength[j] - s.wavelength[j - 1]);
  return static_cast<float>(s.flux[j - 1] + t * (s.flux[j] - s.flux[j - 1]));
}

// The demo spectrum, evenly spaced in angstrom from its first wavelength, in each layout.
void writeDemo(const char* textPath) {
  const Spectrum s = readText(textPath);
  const long n = static_cast<long>(s.flux.size());
  const double first = s.wavelength.front();
  // Needs at least two samples. The step comes from the two ends alone, so it fits the samples
  // between them only when the text is evenly spaced.
  const double step = (s.wavelength.back() - first) / static_cast<double>(n - 1);
  for (const char* name : {"g2v_image_linear.fits", "g2v_image_linear.fits.gz"}) {
    fitsfile* f = create(name);
    image(f, {n}, s.flux);
    linearAxis(f, first, step, 1.0);
    key(f, "CUNIT1", "Angstrom");
    key(f, "OBJECT", "KORVA demo: synthetic G2 V star");
    close(f);
  }
  {
    // The same ends and the same number of samples, but even in log10; the flux has to be
    // interpolated because the new wavelengths fall between the old ones.
    const double logFirst = std::log10(first);
    const double logStep =
        (std::log10(s.wavelength.back()) - logFirst) / static_cast<double>(n - 1);
    std::vector<float> flux;
    for (long i = 0; i < n; ++i) flux.push_back(fluxAt(s, std::pow(10.0, logFirst + i * logStep)));
    fitsfile* f = create("g2v_image_log.fits");
    image(f, {n}, flux);
    linearAxis(f, logFirst, logStep, 1.0);
    key(f, "DC-FLAG", 1.0);
    key(f, "OBJECT", "KORVA demo: synthetic G2 V star");
    close(f);
  }
  {
    fitsfile* f = create("g2v_table_rows.fits");
    table(f, {{"WAVELENGTH", "D", "Angstrom", s.wavelength}, {"FLUX", "E", "", asDouble(s.flux)}},
          n, "SPECTRUM");
    close(f);
  }
  {
    const std::string form = std::to_string(n);
    fitsfile* f = create("g2v_table_array.fits");
    // The strings made by form + "D" and form + "E" are temporaries. They live until this whole
    // call ends, which is long enough for table; columns built in a separate statement beforehand
    // would hold dangling pointers.
    table(f,
          {{"WAVE", (form + "D").c_str(), "Angstrom", s.wavelength},
           {"FLUX", (form + "E").c_str(), "", asDouble(s.flux)}},
          1, "SPECTRUM");
    close(f);
  }
  {
    std::vector<double> logVacuum;
    for (double w : s.wavelength) logVacuum.push_back(std::log10(airToVacuumAngstrom(w)));
    fitsfile* f = create("g2v_loglam_vacuum.fits");
    table(f,
          {{"flux", "E", "", asDouble(s.flux)},
           {"loglam", "D", "", logVacuum},
           {"ivar", "E", "", std::vector<double>(s.flux.size(), 1e4)}},
          n, "COADD");
    close(f);
  }
}

}  // namespace

// Exit code 2 means wrong arguments, 1 a failed write or read. Both directories must already
// exist, as nothing here creates them. The fixtures are finished before the demo text is opened,
// so a bad text path still leaves them written.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: make_fits_spectra <fixture dir> <demo dir> <demo text spectrum>\n");
    return 2;
  }
  outputDir = argv[1];
  writeFixtures();
  outputDir = argv[2];
  writeDemo(argv[3]);
  return 0;
}
