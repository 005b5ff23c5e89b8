#include "classify/standard_spectrum.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fits/fits_spectrum.h"
#include "workspace/spectrum_source.h"
#include "workspace/spectrum_text.h"

namespace {

// Longest piece of a line taken at once; the rest of a longer line is read as the next line.
constexpr int kStandardLinePieceChars = 254;

// Below the allocator's threshold for mapping fresh memory, so a run of many standards reuses
// the same block.
constexpr std::size_t kReadBlockBytes = 64 * 1024;

struct ArraysParse {
  float* wavelengths;
  float* fluxes;
  int capacity;
  int count;
  bool overflowed;
  bool thinned;  // the points the grid cannot use were dropped to make room
};

// Whether a grid sample the resampler computes (3800 + 0.5 k angstrom, k = 0 .. the grid count,
// the one beyond the grid included) lies in (low, high].
bool gridSampleWithin(double low, double high) {
  const double start = kGridStartAngstrom;
  const double step = kGridStepAngstrom;
  const double k = std::max(0.0, std::floor((low - start) / step) + 1.0);
  return k <= kGridPointCount && start + k * step <= high;
}

bool ascending(const float* x, int count) {
  for (int i = 1; i < count; ++i) {
    if (x[i] < x[i - 1]) return false;
  }
  return true;
}

// Keeps the first point and every point that ends or starts a bracket of a grid sample, the
// last one judged against `next`, the wavelength that follows it. For wavelengths that ascend
// the grid samples come out exactly as from all the points. Returns whether room was made.
bool dropPointsTheGridCannotUse(ArraysParse& parse, float next) {
  const float* x = parse.wavelengths;
  int kept = 0;
  for (int i = 0; i < parse.count; ++i) {
    const double before = i > 0 ? x[i - 1] : x[i];
    const double after = i + 1 < parse.count ? x[i + 1] : next;
    if (i > 0 && !gridSampleWithin(before, x[i]) && !gridSampleWithin(x[i], after)) continue;
    parse.wavelengths[kept] = x[i];
    parse.fluxes[kept] = parse.fluxes[i];
    ++kept;
  }
  // Writing at kept <= i leaves x[i - 1] and the points after it as they were for the next one.
  const bool roomMade = kept < parse.count;
  parse.count = kept;
  return roomMade;
}

// Stores a point. A spectrum with more points than the arrays hold is kept whole where the grid
// needs it, as long as its wavelengths ascend; otherwise its first points are kept, said by
// `overflowed`.
void addPoint(ArraysParse& parse, float wavelength, float flux) {
  if (parse.overflowed) return;
  if (parse.thinned && wavelength < parse.wavelengths[parse.count - 1]) {
    parse.overflowed = true;  // points are gone already: what is left is part of the spectrum
    return;
  }
  if (parse.count == parse.capacity) {
    if (!(parse.thinned || ascending(parse.wavelengths, parse.count)) ||
        !dropPointsTheGridCannotUse(parse, wavelength)) {
      parse.overflowed = true;
      return;
    }
    parse.thinned = true;
  }
  parse.wavelengths[parse.count] = wavelength;
  parse.fluxes[parse.count] = flux;
  ++parse.count;
}

void addLine(ArraysParse& parse, const char* begin, const char* end) {
  if (begin == end || *begin == '#') return;
  float wavelength;
  float flux;
  if (scanFloatPair(begin, end, wavelength, flux) != 2) return;
  if (!std::isfinite(wavelength) || !std::isfinite(flux)) return;
  addPoint(parse, wavelength, flux);
}

// Consumes the whole line pieces at the start of [data, data + size); unless atEnd, a piece
// whose end is not yet in the data is left for the next call. Returns the bytes consumed.
std::size_t parseChunk(ArraysParse& parse, const char* data, std::size_t size, bool atEnd) {
  constexpr std::size_t kPiece = kStandardLinePieceChars;
  const char* p = data;
  const char* const end = data + size;
  while (p < end && !parse.overflowed) {
    const char* pieceEnd = linePieceEnd(p, end, kPiece, atEnd);
    if (pieceEnd == nullptr) break;
    addLine(parse, p, pieceEnd);
    p = pieceEnd;
  }
  return static_cast<std::size_t>(p - data);
}

// Reads `file` (open for reading; the caller closes it) to its end. A line whose first
// character is '#' is a comment; any other line that begins with two finite numbers ("%f %f")
// is stored at the next index of `wavelengths` and `fluxes`, at most `capacity` of them (more
// as addPoint keeps them). Returns the number stored; `overflowed` tells whether part of the
// spectrum was not kept, and `readFailed` whether the file could not be read to its end.
int readStandardSpectrum(std::FILE* file, float* wavelengths, float* fluxes, int capacity,
                         bool& overflowed, bool& readFailed) {
  ArraysParse parse{wavelengths, fluxes, capacity, 0, false, false};
  constexpr std::size_t kBufferBytes = kReadBlockBytes + kStandardLinePieceChars;
  const auto buffer = std::make_unique_for_overwrite<char[]>(kBufferBytes);
  std::size_t kept = 0;
  readFailed = false;
  for (;;) {
    const std::size_t got = std::fread(buffer.get() + kept, 1, kBufferBytes - kept, file);
    if (std::ferror(file)) {
      readFailed = true;
      break;
    }
    const bool atEnd = std::feof(file) != 0;
    const std::size_t have = kept + got;
    const std::size_t used = parseChunk(parse, buffer.get(), have, atEnd);
    if (atEnd || parse.overflowed) break;
    kept = have - used;
    std::memmove(buffer.get(), buffer.get() + used, kept);
  }
  overflowed = parse.overflowed;
  return parse.count;
}

// The FITS spectrum open at `opened` into `into`.
ComparisonRead readFitsComparison(const RegularFile& opened, ComparisonSpectrum& into) {
  std::vector<SpectrumPoint> samples;
  FitsReadInfo info{};
  std::string error;
  if (!readOpenFitsSpectrum(opened, samples, kMaxFitsSamples, info, error)) {
    return {false, false, 0, false, error};
  }
  const bool partlyKept = keepComparisonPoints(samples, into);
  return {true, info.overflowed || partlyKept, 0, false, {}, info.note, into.count == 0};
}

}  // namespace

bool keepComparisonPoints(const std::vector<SpectrumPoint>& points, ComparisonSpectrum& into) {
  ArraysParse parse{into.wavelength, into.flux, kMaxComparisonPoints, 0, false, false};
  for (const SpectrumPoint& point : points) addPoint(parse, point.wavelength, point.flux);
  into.count = parse.count;
  return parse.overflowed;
}

std::string partlyReadCause() {
  return "holds more than " + std::to_string(kMaxComparisonPoints) +
         " points and its wavelengths do not ascend";
}

std::string partlyReadReason() {
  return partlyReadCause() + "; only the first " + std::to_string(kMaxComparisonPoints) +
         " were compared";
}

SpectrumReadFailure readFailureOf(const ComparisonRead& read) {
  return {read.errorNumber, read.notPlainFile, read.fitsError, read.noDataLine};
}

ComparisonRead readComparisonSpectrum(const char* path, ComparisonSpectrum& into) {
  into.count = 0;
  ComparisonRead failed{false, false, 0, false, {}};
  const SpectrumSource source = openSpectrumFile(path);
  if (source.file.descriptor < 0) {
    failed.notPlainFile = source.file.notRegular;
    failed.errorNumber = source.openError;
    return failed;
  }
  const int descriptor = source.file.descriptor;
  if (source.fits) {
    const ComparisonRead read = readFitsComparison(source.file, into);
    close(descriptor);
    return read;
  }
  // A huge or sparse text file is refused at once, not read to its end.
  failed.fitsError = spectrumTextSizeRefusal(source.file.bytes);
  if (!failed.fitsError.empty()) {
    close(descriptor);
    return failed;
  }
  std::FILE* file = fdopen(descriptor, "r");
  if (file == nullptr) {
    failed.errorNumber = errno;
    close(descriptor);
    return failed;
  }
  std::setvbuf(file, nullptr, _IONBF, 0);  // the blocks are large: read straight into them
  bool overflowed = false;
  bool readFailed = false;
  const int count = readStandardSpectrum(file, into.wavelength, into.flux, kMaxComparisonPoints,
                                         overflowed, readFailed);
  failed.errorNumber = readFailed ? errno : 0;
  std::fclose(file);
  if (readFailed) return failed;
  into.count = count;
  return {true, overflowed, 0, false, {}, {}, count == 0};
}
