#include "workspace/whole_spectrum.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>

#include "fits/fits_spectrum.h"
#include "workspace/spectrum_source.h"
#include "workspace/spectrum_text.h"

namespace {

// Appends what is left to read of `descriptor` to `bytes`; false with errno set on failure.
bool readRest(int descriptor, std::string& bytes) {
  char block[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(descriptor, block, sizeof block);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.append(block, static_cast<std::size_t>(got));
  }
}

// The FITS spectrum open at `opened` into `whole`.
void readFitsWhole(const RegularFile& opened, const FitsReadOptions& options, bool withDetail,
                   WholeSpectrum& whole) {
  whole.fits = true;
  FitsReadInfo info{};
  if (!readOpenFitsSpectrum(opened, whole.points, kMaxFitsSamples, info, whole.failure.refusal,
                            options, withDetail ? &whole.detail : nullptr)) {
    whole.points.clear();
    return;
  }
  whole.overflowed = info.overflowed;
  whole.note = info.note;
  whole.convertedToAir = info.convertedToAir;
  whole.failure.noDataLine = whole.points.empty();
  whole.read = !whole.points.empty();
}

// The text open at `descriptor`, `size` bytes long when opened, into `whole`.
void readTextWhole(int descriptor, unsigned long long size, WholeSpectrum& whole) {
  // A huge or sparse text file is refused at once, not read to its end.
  whole.failure.refusal = spectrumTextSizeRefusal(size);
  if (!whole.failure.refusal.empty()) return;
  std::string bytes;
  // Its size when opened, so that the text is not copied again as it grows.
  bytes.reserve(static_cast<std::size_t>(size));
  if (!readRest(descriptor, bytes)) {
    whole.failure.errorNumber = errno;
    return;
  }
  // Room for a sample on every line, and on every piece a long line is read in.
  const std::size_t pieces =
      static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) +
      bytes.size() / kSpectrumLinePieceChars + 1;
  const int capacity = static_cast<int>(std::min<std::size_t>(pieces, INT_MAX));
  whole.points.resize(static_cast<std::size_t>(capacity));
  const int count = parseSpectrumText(bytes.data(), bytes.size(), whole.points.data(), capacity,
                                      whole.overflowed);
  whole.points.resize(static_cast<std::size_t>(count));
  whole.failure.noDataLine = count == 0;
  whole.read = count > 0;
}

}  // namespace

WholeSpectrum readWholeSpectrum(const char* path, const FitsReadOptions& options, bool withDetail) {
  WholeSpectrum whole{false, false, {0, false, {}, false}, {}, {}, false, false};
  const SpectrumSource source = openSpectrumFile(path);
  if (source.file.descriptor < 0) {
    whole.failure.notPlainFile = source.file.notRegular;
    whole.failure.errorNumber = source.openError;
    return whole;
  }
  if (source.fits) {
    readFitsWhole(source.file, options, withDetail, whole);
  } else {
    readTextWhole(source.file.descriptor, source.file.bytes, whole);
  }
  close(source.file.descriptor);
  return whole;
}
