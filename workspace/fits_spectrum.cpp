#include "workspace/fits_spectrum.h"

#include <fcntl.h>
#include <fitsio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>

#include "workspace/gzip_inflate.h"
#include "workspace/vacuum_to_air.h"

namespace {

constexpr char kFitsSignature[] = "SIMPLE  =";
constexpr std::size_t kFitsSignatureChars = sizeof kFitsSignature - 1;
// Values are read from CFITSIO in pieces of this many, so memory stays small whatever the file.
constexpr long long kChunkValues = 4096;

struct FitsCloser {
  void operator()(fitsfile* file) const {
    int status = 0;
    fits_close_file(file, &status);
  }
};
using FitsPtr = std::unique_ptr<fitsfile, FitsCloser>;

std::string lowerTrimmed(const char* text) {
  std::string s(text);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
  for (char& c : s) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return s;
}

// Our reason for a CFITSIO status: the library's own message stack is never shown.
std::string statusReason(int status) {
  if (status == END_OF_FILE || status == READ_ERROR) return "the file is truncated";
  char text[FLEN_STATUS];
  fits_get_errstatus(status, text);
  return std::string("the file cannot be read as FITS (") + text + ")";
}

enum class KeyRead { Absent, Present, Bad };

// Reads a numeric keyword of the current header: Absent when it is missing or has no value,
// Bad when its value is not a finite number.
KeyRead readNumber(fitsfile* file, const char* name, double& value) {
  int status = 0;
  fits_read_key(file, TDOUBLE, name, &value, nullptr, &status);
  if (status == KEY_NO_EXIST || status == VALUE_UNDEFINED) return KeyRead::Absent;
  if (status != 0 || !std::isfinite(value)) return KeyRead::Bad;
  return KeyRead::Present;
}

// A string keyword, lower case and trimmed; empty when missing or not a string.
std::string readText(fitsfile* file, const char* name) {
  char value[FLEN_VALUE] = "";
  int status = 0;
  fits_read_key(file, TSTRING, name, value, nullptr, &status);
  return status == 0 ? lowerTrimmed(value) : std::string();
}

// Angstrom per wavelength unit (absent: angstrom), or 0 for a unit that is not one we know.
double angstromPerUnit(const std::string& unit) {
  if (unit.empty() || unit == "angstrom" || unit == "angstroms" || unit == "a" || unit == "aa") {
    return 1.0;
  }
  if (unit == "nm") return 10.0;
  if (unit == "um" || unit == "micron" || unit == "microns") return 1e4;
  if (unit == "m") return 1e10;
  return 0.0;
}

enum class Medium { Unknown, Air, Vacuum };

// What the header says outright: AIRORVAC ('air' or 'vac...'), else VACUUM (T or F).
Medium mediumKeywords(fitsfile* file) {
  const std::string airOrVac = readText(file, "AIRORVAC");
  if (airOrVac.rfind("vac", 0) == 0) return Medium::Vacuum;
  if (airOrVac.rfind("air", 0) == 0) return Medium::Air;
  int vacuum = 0;
  int status = 0;
  fits_read_key(file, TLOGICAL, "VACUUM", &vacuum, nullptr, &status);
  if (status == 0) return vacuum ? Medium::Vacuum : Medium::Air;
  return Medium::Unknown;
}

// Turns (wavelength, flux) pairs into samples: air angstrom, finite floats, at most `max`.
struct SampleCollector {
  std::vector<SpectrumPoint>& out;
  std::size_t max;
  double angstromPerUnit;
  bool logarithmic;  // the wavelength values are log10 of the unit
  bool vacuum;
  bool overflowed = false;

  static bool fitsFloat(double v) { return std::isfinite(v) && std::fabs(v) <= FLT_MAX; }

  // Adds one pair; returns false once the samples are complete (a valid one beyond `max`).
  bool add(double wavelength, double flux) {
    if (logarithmic) wavelength = std::pow(10.0, wavelength);
    wavelength *= angstromPerUnit;
    if (vacuum) wavelength = vacuumToAirAngstrom(wavelength);
    if (!fitsFloat(wavelength) || !fitsFloat(flux)) return true;
    if (out.size() == max) {
      overflowed = true;
      return false;
    }
    out.push_back({static_cast<float>(wavelength), static_cast<float>(flux)});
    return true;
  }
};

// Whether the file holds the `dataBytes` of the current HDU's data unit. CFITSIO reads the
// missing end of a file held in memory without an error, so a truncated file is found here.
bool holdsData(fitsfile* file, std::size_t fileBytes, long long dataBytes, std::string& error) {
  long long headerStart = 0;
  long long dataStart = 0;
  long long dataEnd = 0;
  int status = 0;
  fits_get_hduaddrll(file, &headerStart, &dataStart, &dataEnd, &status);
  if (status != 0) {
    error = statusReason(status);
    return false;
  }
  if (dataBytes < 0 || dataStart < 0 || static_cast<unsigned long long>(dataBytes) > fileBytes ||
      static_cast<unsigned long long>(dataStart) >
          fileBytes - static_cast<unsigned long long>(dataBytes)) {
    error = "the file is truncated";
    return false;
  }
  return true;
}

// The bytes of the current table's rows (NAXIS1 by NAXIS2), or -1 when they overflow.
long long tableBytes(fitsfile* file) {
  long long rowBytes = 0;
  long long rows = 0;
  int status = 0;
  fits_read_key(file, TLONGLONG, "NAXIS1", &rowBytes, nullptr, &status);
  fits_read_key(file, TLONGLONG, "NAXIS2", &rows, nullptr, &status);
  if (status != 0 || rowBytes < 0 || rows < 0) return -1;
  if (rows > 0 && rowBytes > std::numeric_limits<long long>::max() / rows) return -1;
  return rowBytes * rows;
}

// Pixel p (from 1) of an axis lies at crval + (p - crpix) * delta, in the axis's units; or, in
// the WCS "-LOG" form, at crval * exp(delta * (p - crpix) / crval).
struct LinearAxis {
  double crval;
  double crpix;
  double delta;
  bool wcsLogarithmic = false;

  double at(double pixel) const {
    return wcsLogarithmic ? crval * std::exp(delta * (pixel - crpix) / crval)
                          : crval + (pixel - crpix) * delta;
  }
};

// Log10 wavelengths stay below this in any unit; a larger CRVAL1 of a "-LOG" axis is a
// wavelength itself, written in the WCS form.
constexpr double kLargestLogWavelength = 38.0;

// Reads the dispersion keywords of a 1-D image. Returns false with a reason.
bool readImageAxis(fitsfile* file, LinearAxis& axis, SampleCollector& samples, Medium headerMedium,
                   std::string& error) {
  const std::string ctype = readText(file, "CTYPE1");
  const bool logType = ctype == "wave-log" || ctype == "awav-log";
  const bool knownType = ctype.empty() || ctype == "linear" || ctype == "wave" || ctype == "awav" ||
                         ctype == "wavelength" || ctype == "lambda" || logType;
  if (!knownType) {
    error = "no wavelength axis (CTYPE1 is '" + ctype + "')";
    return false;
  }
  const auto fail = [&error](const char* name, KeyRead read) {
    error = read == KeyRead::Bad ? std::string(name) + " is not a finite number"
                                 : std::string("no wavelength axis (no ") + name + ")";
    return false;
  };
  KeyRead read = readNumber(file, "CRVAL1", axis.crval);
  if (read != KeyRead::Present) return fail("CRVAL1", read);
  const char* deltaName = "CDELT1";
  read = readNumber(file, deltaName, axis.delta);
  if (read == KeyRead::Absent) {
    deltaName = "CD1_1";
    read = readNumber(file, deltaName, axis.delta);
  }
  if (read == KeyRead::Absent) return fail("CDELT1 or CD1_1", read);
  if (read == KeyRead::Bad) return fail(deltaName, read);
  if (axis.delta == 0.0) {
    error = std::string("no wavelength axis (") + deltaName + " is 0)";
    return false;
  }
  read = readNumber(file, "CRPIX1", axis.crpix);
  if (read == KeyRead::Bad) return fail("CRPIX1", read);
  if (read == KeyRead::Absent) axis.crpix = 1.0;

  double dcFlag = 0.0;
  read = readNumber(file, "DC-FLAG", dcFlag);
  if (read == KeyRead::Bad || (read == KeyRead::Present && dcFlag != 0.0 && dcFlag != 1.0)) {
    error = dcFlag == -1.0 ? "no wavelength axis (DC-FLAG is -1)" : "DC-FLAG is neither 0 nor 1";
    return false;
  }
  axis.wcsLogarithmic = logType && dcFlag != 1.0 && axis.crval > kLargestLogWavelength;
  samples.logarithmic = (logType || dcFlag == 1.0) && !axis.wcsLogarithmic;
  const std::string unit = readText(file, "CUNIT1");
  samples.angstromPerUnit = angstromPerUnit(unit);
  if (samples.angstromPerUnit == 0.0) {
    error = "unknown wavelength unit '" + unit + "'";
    return false;
  }
  Medium medium = mediumKeywords(file);
  if (medium == Medium::Unknown) medium = headerMedium;
  if (medium == Medium::Unknown) {
    medium = ctype.rfind("wave", 0) == 0 && ctype != "wavelength" ? Medium::Vacuum : Medium::Air;
  }
  samples.vacuum = medium == Medium::Vacuum;
  return true;
}

// The samples of the 1-D image in the current HDU, of `count` pixels.
bool readImage(fitsfile* file, std::size_t fileBytes, long long count, SampleCollector& samples,
               Medium headerMedium, std::string& error) {
  LinearAxis axis;
  if (!readImageAxis(file, axis, samples, headerMedium, error)) return false;
  int bitpix = 0;
  int status = 0;
  fits_get_img_type(file, &bitpix, &status);
  const long long pixelBytes = std::abs(bitpix) / 8;
  if (status != 0 || count > std::numeric_limits<long long>::max() / std::max(pixelBytes, 1LL) ||
      !holdsData(file, fileBytes, count * pixelBytes, error)) {
    if (error.empty()) error = statusReason(status);
    return false;
  }
  std::vector<double> flux(kChunkValues);
  std::vector<char> blank(kChunkValues);
  for (long long first = 0; first < count; first += kChunkValues) {
    const long long n = std::min(kChunkValues, count - first);
    int anyBlank = 0;
    int status = 0;
    fits_read_imgnull(file, TDOUBLE, first + 1, n, flux.data(), blank.data(), &anyBlank, &status);
    if (status != 0) {
      error = statusReason(status);
      return false;
    }
    for (long long i = 0; i < n; ++i) {
      if (blank[i]) continue;
      const double pixel = static_cast<double>(first + i + 1);
      if (!samples.add(axis.at(pixel), flux[i])) return true;
    }
  }
  return true;
}

bool isNumericColumn(int typecode) {
  switch (typecode) {
    case TBYTE:
    case TSBYTE:
    case TSHORT:
    case TUSHORT:
    case TINT:
    case TUINT:
    case TLONG:
    case TULONG:
    case TLONGLONG:
    case TULONGLONG:
    case TFLOAT:
    case TDOUBLE:
      return true;
    default:
      return false;  // text, logical, bits, complex, and variable-length arrays (negative codes)
  }
}

struct TableColumn {
  int number = 0;  // from 1; 0: none
  std::string name;
  long long repeat = 0;
};

// The samples of the table in the current HDU.
bool readTable(fitsfile* file, std::size_t fileBytes, SampleCollector& samples, Medium headerMedium,
               std::string& error) {
  if (!holdsData(file, fileBytes, tableBytes(file), error)) return false;
  int status = 0;
  int columns = 0;
  long long rows = 0;
  fits_get_num_cols(file, &columns, &status);
  fits_get_num_rowsll(file, &rows, &status);
  if (status != 0) {
    error = statusReason(status);
    return false;
  }
  TableColumn wave;
  TableColumn flux;
  std::vector<TableColumn> numeric;
  for (int c = 1; c <= columns; ++c) {
    int typecode = 0;
    long long repeat = 0;
    long long width = 0;
    fits_get_coltypell(file, c, &typecode, &repeat, &width, &status);
    if (status != 0) {
      error = statusReason(status);
      return false;
    }
    if (!isNumericColumn(typecode) || repeat < 1) continue;
    const TableColumn column{c, readText(file, ("TTYPE" + std::to_string(c)).c_str()), repeat};
    const std::string& name = column.name;
    const bool isWave =
        name == "wave" || name == "wavelength" || name == "lambda" || name == "loglam";
    if (isWave && wave.number == 0) {
      wave = column;
    } else if ((name == "flux" || name == "flux_density") && flux.number == 0) {
      flux = column;
    }
    numeric.push_back(column);
  }
  if (wave.number == 0) {
    error = "no wavelength column (WAVE, WAVELENGTH, LAMBDA or LOGLAM)";
    return false;
  }
  if (flux.number == 0 && columns == 2 && numeric.size() == 2) {
    flux = numeric[0].number == wave.number ? numeric[1] : numeric[0];
  }
  if (flux.number == 0) {
    error = "no flux column (FLUX or FLUX_DENSITY)";
    return false;
  }
  if (wave.repeat != flux.repeat) {
    error = "the wavelength and flux columns differ in length";
    return false;
  }
  if (wave.repeat > 1 && rows > 1) {
    error = "the table holds " + std::to_string(rows) + " spectra (rows of arrays), not one";
    return false;
  }
  const long long repeat = wave.repeat;
  const long long count = repeat > 1 ? repeat : rows;

  const bool logLambda = wave.name == "loglam";
  samples.logarithmic = logLambda;
  const std::string unit =
      logLambda ? std::string() : readText(file, ("TUNIT" + std::to_string(wave.number)).c_str());
  samples.angstromPerUnit = angstromPerUnit(unit);
  if (samples.angstromPerUnit == 0.0) {
    error = "unknown wavelength unit '" + unit + "'";
    return false;
  }
  Medium medium = mediumKeywords(file);
  if (medium == Medium::Unknown) medium = headerMedium;
  // Tables of log10 wavelengths come from surveys that work in vacuum.
  if (medium == Medium::Unknown) medium = logLambda ? Medium::Vacuum : Medium::Air;
  samples.vacuum = medium == Medium::Vacuum;

  std::vector<double> waveValues(kChunkValues);
  std::vector<double> fluxValues(kChunkValues);
  std::vector<char> waveBlank(kChunkValues);
  std::vector<char> fluxBlank(kChunkValues);
  for (long long first = 0; first < count; first += kChunkValues) {
    const long long n = std::min(kChunkValues, count - first);
    // Element `first` (from 0) of the column read as one run of values across the rows.
    const long long row = first / repeat + 1;
    const long long element = first % repeat + 1;
    int anyBlank = 0;
    fits_read_colnull(file, TDOUBLE, wave.number, row, element, n, waveValues.data(),
                      waveBlank.data(), &anyBlank, &status);
    fits_read_colnull(file, TDOUBLE, flux.number, row, element, n, fluxValues.data(),
                      fluxBlank.data(), &anyBlank, &status);
    if (status != 0) {
      error = statusReason(status);
      return false;
    }
    for (long long i = 0; i < n; ++i) {
      if (waveBlank[i] || fluxBlank[i]) continue;
      if (!samples.add(waveValues[i], fluxValues[i])) return true;
    }
  }
  return true;
}

// The number of pixels of the image in the current HDU if it is a spectrum (one axis, or further
// axes of length 1); 0 for an empty data array; -1 with a reason for an image of more dimensions.
long long imagePixels(fitsfile* file, std::string& error) {
  int status = 0;
  int axes = 0;
  fits_get_img_dim(file, &axes, &status);
  long long lengths[999] = {};
  if (status == 0 && axes > 0) fits_get_img_sizell(file, std::min(axes, 999), lengths, &status);
  if (status != 0) {
    error = statusReason(status);
    return -1;
  }
  if (axes == 0) return 0;
  int longAxes = 0;
  for (int a = 0; a < std::min(axes, 999); ++a) {
    if (lengths[a] == 0) return 0;
    if (lengths[a] > 1) ++longAxes;
  }
  if (longAxes > 1 || (longAxes == 1 && lengths[0] == 1)) {
    error = longAxes > 2 ? "a data cube, not a spectrum" : "a 2-D image, not a spectrum";
    return -1;
  }
  return lengths[0];
}

// The reason given for a header that CFITSIO must not see.
constexpr char kOverlongValueReason[] = "a header card holds a value too long for any keyword";

// Whether a card of the header that starts at `from` (up to its END card) gives a keyword an
// unquoted value of 69 characters or more. No valid value is that long, and CFITSIO 4.2 copies
// such a value of a table keyword (TTYPEn...) into a shorter buffer, which aborts the program;
// such files are refused first. Every card up to END is looked at, whatever bytes it holds,
// since CFITSIO reads them all as cards.
bool headerHoldsOverlongValue(const std::string& content, std::size_t from) {
  constexpr std::size_t kCardChars = 80;
  constexpr std::ptrdiff_t kValueIndicatorChars = 10;  // CFITSIO takes an '=' anywhere in these
  constexpr std::ptrdiff_t kLongestValueChars = 68;
  for (std::size_t at = from; at + kCardChars <= content.size(); at += kCardChars) {
    const char* card = content.data() + at;
    const char* const end = card + kCardChars;
    if (std::memcmp(card, "END", 3) == 0 &&
        std::all_of(card + 3, end, [](char c) { return c == ' '; })) {
      return false;
    }
    if (card[0] < 'A' || card[0] > 'Z') continue;
    const char* equals = std::find(card, card + kValueIndicatorChars, '=');
    if (equals == card + kValueIndicatorChars) continue;
    const bool keyword = std::all_of(card, equals, [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ' ';
    });
    if (!keyword) continue;
    const char* value = equals + 1;
    while (value < end && *value == ' ') ++value;
    if (value == end || *value == '\'') continue;
    const char* valueEnd = std::find(value, end, '/');
    while (valueEnd > value && valueEnd[-1] == ' ') --valueEnd;
    if (valueEnd - value > kLongestValueChars) return true;
  }
  return false;
}

// Reads the spectrum of an opened FITS file: the primary array, or else the first extension.
// `content` is the file's content (padded to whole blocks), of `fileBytes` real bytes.
bool readOpenedFits(fitsfile* file, const std::string& content, std::size_t fileBytes,
                    SampleCollector& samples, std::string& error) {
  long long pixels = imagePixels(file, error);
  if (pixels < 0) return false;
  const Medium primaryMedium = mediumKeywords(file);
  if (pixels > 0) return readImage(file, fileBytes, pixels, samples, Medium::Unknown, error);

  // The extension's header starts where the primary's data ends.
  long long headerStart = 0;
  long long dataStart = 0;
  long long dataEnd = 0;
  int status = 0;
  fits_get_hduaddrll(file, &headerStart, &dataStart, &dataEnd, &status);
  if (status == 0 && dataEnd >= 0 && static_cast<unsigned long long>(dataEnd) < content.size() &&
      headerHoldsOverlongValue(content, static_cast<std::size_t>(dataEnd))) {
    error = kOverlongValueReason;
    return false;
  }
  status = 0;
  int type = 0;
  fits_movabs_hdu(file, 2, &type, &status);
  if (status != 0) {
    error = status == END_OF_FILE ? "no spectrum (an empty primary array and no extension)"
                                  : statusReason(status);
    return false;
  }
  if (type != IMAGE_HDU) return readTable(file, fileBytes, samples, primaryMedium, error);
  pixels = imagePixels(file, error);
  if (pixels < 0) return false;
  if (pixels == 0) {
    error = "no spectrum (the first extension is an empty image)";
    return false;
  }
  return readImage(file, fileBytes, pixels, samples, primaryMedium, error);
}

// FITS files are made of blocks of this many bytes; CFITSIO reads memory a whole block at a time.
constexpr std::size_t kFitsBlockBytes = 2880;

// Reads the FITS content in `content` (padded here with zeros to whole blocks, so that CFITSIO
// never reads past it; the padding counts as missing data).
bool readFitsContent(std::string& content, std::vector<SpectrumPoint>& out, std::size_t maxSamples,
                     FitsReadInfo& info, std::string& error) {
  const std::size_t size = content.size();
  if (size < kFitsSignatureChars || content.compare(0, kFitsSignatureChars, kFitsSignature) != 0) {
    error = "not a FITS file";
    return false;
  }
  if (headerHoldsOverlongValue(content, 0)) {
    error = kOverlongValueReason;
    return false;
  }
  content.resize((size + kFitsBlockBytes - 1) / kFitsBlockBytes * kFitsBlockBytes, '\0');
  // A fixed name: CFITSIO reads brackets in a name as a choice of extension or a filter.
  fitsfile* opened = nullptr;
  void* memory = content.data();
  std::size_t memorySize = content.size();
  int status = 0;
  fits_open_memfile(&opened, "spectrum", READONLY, &memory, &memorySize, 0, nullptr, &status);
  if (status != 0) {
    if (opened != nullptr) {
      int closeStatus = 0;
      fits_close_file(opened, &closeStatus);
    }
    // A header cut short reads as a header without its END card.
    error = size % kFitsBlockBytes != 0 ? "the file is truncated" : statusReason(status);
    return false;
  }
  FitsPtr file(opened);
  out.clear();
  SampleCollector samples{out, maxSamples, 1.0, false, false};
  if (!readOpenedFits(file.get(), content, size, samples, error)) return false;
  if (out.empty()) {
    error = "no valid sample (every value is blank or not finite)";
    return false;
  }
  std::stable_sort(out.begin(), out.end(), [](const SpectrumPoint& a, const SpectrumPoint& b) {
    return a.wavelength < b.wavelength;
  });
  info.convertedToAir = samples.vacuum;
  info.overflowed = samples.overflowed;
  return true;
}

// Reads the whole regular file at `path`; a pipe or a device is refused, not waited for.
bool readWholeFile(const char* path, std::string& bytes, std::string& error) {
  const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    error = "the file cannot be opened";
    return false;
  }
  struct stat status;
  bool ok = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
  if (!ok) error = "not a regular file";
  if (ok && static_cast<unsigned long long>(status.st_size) > kMaxFitsBytes) {
    error = "larger than " + std::to_string(kMaxFitsBytes >> 20) + " MB";
    ok = false;
  }
  if (ok) {
    bytes.resize(static_cast<std::size_t>(status.st_size));
    std::size_t have = 0;
    while (have < bytes.size()) {
      const ssize_t got = read(descriptor, bytes.data() + have, bytes.size() - have);
      if (got < 0) {
        error = "the file cannot be read";
        ok = false;
        break;
      }
      if (got == 0) break;  // shortened while being read
      have += static_cast<std::size_t>(got);
    }
    bytes.resize(have);
  }
  close(descriptor);
  return ok;
}

// Reads FITS or gzip-compressed FITS content, taking `bytes` over.
bool readFitsBytes(std::string& bytes, std::vector<SpectrumPoint>& out, std::size_t maxSamples,
                   FitsReadInfo& info, std::string& error) {
  info = {false, false};
  bool ok = false;
  try {
    if (startsLikeGzip(bytes.data(), bytes.size())) {
      std::string content;
      ok = inflateGzip(bytes.data(), bytes.size(), kMaxFitsBytes, content, error);
      bytes = std::string();
      if (ok) {
        ok = readFitsContent(content, out, maxSamples, info, error);
        if (!ok && error == "not a FITS file") error = "compressed, but not a FITS file";
      }
    } else {
      ok = readFitsContent(bytes, out, maxSamples, info, error);
    }
  } catch (const std::bad_alloc&) {
    error = "not enough memory to read it";
    ok = false;
  }
  fits_clear_errmsg();
  return ok;
}

}  // namespace

bool startsLikeFits(const void* bytes, std::size_t size) {
  return startsLikeGzip(bytes, size) ||
         (size >= kFitsSignatureChars &&
          std::memcmp(bytes, kFitsSignature, kFitsSignatureChars) == 0);
}

bool readFitsSpectrumFromMemory(const void* bytes, std::size_t size,
                                std::vector<SpectrumPoint>& out, std::size_t maxSamples,
                                FitsReadInfo& info, std::string& error) {
  std::string copy;
  try {
    copy.assign(static_cast<const char*>(bytes), size);
  } catch (const std::bad_alloc&) {
    error = "not enough memory to read it";
    return false;
  }
  return readFitsBytes(copy, out, maxSamples, info, error);
}

bool readFitsSpectrum(const char* path, std::vector<SpectrumPoint>& out, std::size_t maxSamples,
                      FitsReadInfo& info, std::string& error) {
  std::string bytes;
  try {
    if (!readWholeFile(path, bytes, error)) return false;
  } catch (const std::bad_alloc&) {
    error = "not enough memory to read it";
    return false;
  }
  return readFitsBytes(bytes, out, maxSamples, info, error);
}
