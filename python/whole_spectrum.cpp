#include "python/whole_spectrum.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>

#include "workspace/fits_spectrum.h"
#include "workspace/regular_file.h"
#include "workspace/spectrum_text.h"

namespace {

constexpr std::size_t kFitsSignatureBytes = 9;  // "SIMPLE  =", more than a gzip stream's two

// Appends what is left to read of `descriptor` to `bytes`; false with errno set on failure.
bool readRest(int descriptor, std::string& bytes) {
  char block[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(descriptor, block, sizeof block);
    if (got == 0) return true;
    // An interrupted read is tried again; any other error leaves errno as read set it, for the
    // caller.
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.append(block, static_cast<std::size_t>(got));
  }
}

}  // namespace

WholeSpectrum readWholeSpectrum(const char* path, const FitsReadOptions& options,
                                bool withDetail) {
  WholeSpectrum whole{{false, false, 0, false, {}}, {}, {}, false, false};
  const RegularFile opened = openRegularFile(path);
  if (opened.descriptor < 0) {
    whole.read.notPlainFile = opened.notRegular;
    whole.read.errorNumber = opened.notRegular ? 0 : errno;
    return whole;
  }
  std::string bytes;
  char head[kFitsSignatureBytes];
  const ssize_t got = ::read(opened.descriptor, head, sizeof head);
  if (got > 0) bytes.assign(head, static_cast<std::size_t>(got));
  if (startsLikeFits(bytes.data(), bytes.size())) {
    close(opened.descriptor);
    whole.fits = true;
    FitsReadInfo info{};
    if (!readFitsSpectrum(path, whole.points, kMaxFitsSamples, info, whole.read.fitsError,
                          options, withDetail ? &whole.detail : nullptr)) {
      whole.points.clear();
      return whole;
    }
    whole.read.opened = true;
    whole.read.overflowed = info.overflowed;
    whole.note = info.note;
    whole.convertedToAir = info.convertedToAir;
    return whole;
  }
  // A huge or sparse text file is refused at once, not read to its end.
  whole.read.fitsError = spectrumTextSizeRefusal(opened.bytes);
  if (!whole.read.fitsError.empty()) {
    close(opened.descriptor);
    return whole;
  }
  const bool complete = got >= 0 && readRest(opened.descriptor, bytes);
  const int readError = errno;
  close(opened.descriptor);
  if (!complete) {
    whole.read.errorNumber = readError;
    return whole;
  }
  // Room for a sample on every line, and on every piece a long line is read in.
  const std::size_t pieces =
      static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) +
      bytes.size() / kSpectrumLinePieceChars + 1;
  const int capacity = static_cast<int>(std::min<std::size_t>(pieces, INT_MAX));
  whole.points.resize(static_cast<std::size_t>(capacity));
  const int count = parseSpectrumText(bytes.data(), bytes.size(), whole.points.data(), capacity,
                                      whole.read.overflowed);
  whole.points.resize(static_cast<std::size_t>(count));
  whole.read.opened = true;
  return whole;
}
