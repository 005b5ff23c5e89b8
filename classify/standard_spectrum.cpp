#include "classify/standard_spectrum.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "workspace/fits_spectrum.h"
#include "workspace/regular_file.h"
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
};

void addLine(ArraysParse& parse, const char* begin, const char* end) {
  if (begin == end || *begin == '#') return;
  float wavelength;
  float flux;
  if (scanFloatPair(begin, end, wavelength, flux) != 2) return;
  if (!std::isfinite(wavelength) || !std::isfinite(flux)) return;
  if (parse.count == parse.capacity) {
    parse.overflowed = true;
    return;
  }
  parse.wavelengths[parse.count] = wavelength;
  parse.fluxes[parse.count] = flux;
  ++parse.count;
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
// is stored at the next index of `wavelengths` and `fluxes`, at most `capacity` of them.
// Returns the number stored; `overflowed` tells whether further data lines followed, and
// `readFailed` whether the file could not be read to its end.
int readStandardSpectrum(std::FILE* file, float* wavelengths, float* fluxes, int capacity,
                         bool& overflowed, bool& readFailed) {
  ArraysParse parse{wavelengths, fluxes, capacity, 0, false};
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

// Whether the open file's first bytes are those of a FITS (or gzip) file.
bool startsLikeFitsFile(int descriptor) {
  char head[16];
  const ssize_t got = pread(descriptor, head, sizeof head, 0);
  return got > 0 && startsLikeFits(head, static_cast<std::size_t>(got));
}

ComparisonRead readFitsComparison(const char* path, ComparisonSpectrum& into) {
  std::vector<SpectrumPoint> samples;
  FitsReadInfo info{};
  std::string error;
  if (!readFitsSpectrum(path, samples, kMaxComparisonPoints, info, error)) {
    return {false, false, 0, false, error};
  }
  into.count = static_cast<int>(samples.size());
  for (int i = 0; i < into.count; ++i) {
    into.wavelength[i] = samples[i].wavelength;
    into.flux[i] = samples[i].flux;
  }
  return {true, info.overflowed, 0, false, {}};
}

}  // namespace

ComparisonRead readComparisonSpectrum(const char* path, ComparisonSpectrum& into) {
  into.count = 0;
  ComparisonRead failed{false, false, 0, false, {}};
  const RegularFile opened = openRegularFile(path);
  if (opened.descriptor < 0) {
    failed.notPlainFile = opened.notRegular;
    failed.errorNumber = opened.notRegular ? 0 : errno;
    return failed;
  }
  const int descriptor = opened.descriptor;
  // Chosen by content, never by name, as the slots choose.
  if (startsLikeFitsFile(descriptor)) {
    close(descriptor);
    return readFitsComparison(path, into);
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
  return {true, overflowed, 0, false, {}};
}
