#include "fits/fits_spectrum.h"

#include <fitsio.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

#include "fits/fits_archive_image.h"
#include "fits/fits_axis_cards.h"
#include "fits/fits_hdu_move.h"
#include "fits/fits_header_guard.h"
#include "fits/fits_image.h"
#include "fits/fits_keywords.h"
#include "fits/fits_samples.h"
#include "fits/fits_table.h"
#include "fits/gzip_inflate.h"
#include "fits/reader_notes.h"
#include "workspace/regular_file.h"

namespace {

constexpr char kFitsSignature[] = "SIMPLE  =";
constexpr std::size_t kFitsSignatureChars = sizeof kFitsSignature - 1;
// FITS files are made of blocks of this many bytes; CFITSIO reads memory a whole block at a time.
constexpr std::size_t kFitsBlockBytes = 2880;

struct FitsCloser {
  void operator()(fitsfile* file) const {
    int status = 0;
    fits_close_file(file, &status);
  }
};
using FitsPtr = std::unique_ptr<fitsfile, FitsCloser>;

// Reads the image in the current HDU: a spectrum, or an archive's layout of more dimensions.
// Sets `pixels` to the image's pixel count (0: an empty data array, nothing read; -2: a layout
// of more dimensions, or of multispec). `content` is the file's own bytes.
bool readImageHdu(fitsfile* file, std::string_view content, const FitsReadOptions& options,
                  SampleCollector& samples, Medium headerMedium, long long& pixels,
                  std::string& note, std::string& error) {
  std::vector<long long> lengths;
  pixels = imagePixels(file, lengths, error);
  if (pixels == -1) return false;
  // A multispec image of one line is read by its own dispersion, like one of many lines.
  if (pixels > 0 && isMultispecImage(file)) {
    lengths = {pixels, 1};
    pixels = -2;
  }
  if (pixels == -2) {
    return readArchiveImage(file, content, lengths, options, samples, headerMedium, note, error);
  }
  return pixels == 0 || readImage(file, content, pixels, samples, headerMedium, note, error);
}

// The EXTNAME of the HDU after the current one, whose header the guard has passed; empty when
// there is none, it has none, or the guard refuses it. The current HDU stays current.
std::string nextExtensionName(fitsfile* file, std::string_view content) {
  int current = 0;
  fits_get_hdu_num(file, &current);
  std::string refused;
  if (!moveToNextHdu(file, content, refused)) return {};
  const std::string name = readText(file, "EXTNAME");
  returnToHdu(file, current);
  return name;
}

// The note of a LAMOST medium-resolution file, whose first extension holds one arm (COADD_B,
// blue, or COADD_R, red) of its two: which arm was read; empty for any other table.
std::string armNote(fitsfile* file, std::string_view content) {
  const std::string read = readText(file, "EXTNAME");
  const bool blue = read == "coadd_b";
  if (!blue && read != "coadd_r") return {};
  const char* const other = blue ? "coadd_r" : "coadd_b";
  std::string note = std::string("a LAMOST medium-resolution file: the ") +
                     (blue ? "blue arm (COADD_B)" : "red arm (COADD_R)") + " was read";
  if (nextExtensionName(file, content) == other) {
    note += std::string(", not the ") + (blue ? "red arm (COADD_R)" : "blue arm (COADD_B)");
  }
  return note;
}

// Reads the spectrum of an opened FITS file: the primary array, or else the first extension.
// `content` is the file's content (padded to whole blocks), of `fileBytes` real bytes.
bool readOpenedFits(fitsfile* file, std::string_view content, std::size_t fileBytes,
                    const FitsReadOptions& options, SampleCollector& samples, std::string& note,
                    std::string& error) {
  long long pixels = 0;
  const std::string_view fileContent = content.substr(0, fileBytes);
  if (!readImageHdu(file, fileContent, options, samples, Medium::Unknown, pixels, note, error)) {
    return false;
  }
  if (pixels != 0) return true;
  const Medium primaryMedium = mediumKeywords(file);

  // The extension's header starts where the primary's data ends.
  long long headerStart = 0;
  long long dataStart = 0;
  long long dataEnd = 0;
  int status = 0;
  fits_get_hduaddrll(file, &headerStart, &dataStart, &dataEnd, &status);
  if (status == 0 && dataEnd >= 0 && static_cast<unsigned long long>(dataEnd) < content.size()) {
    error = headerRefusal(content, static_cast<std::size_t>(dataEnd), kMaxFitsBytes);
    if (!error.empty()) return false;
  }
  status = 0;
  int type = 0;
  fits_movabs_hdu(file, 2, &type, &status);
  if (status != 0) {
    error = status == END_OF_FILE ? "no spectrum (an empty primary array and no extension)"
                                  : statusReason(status);
    return false;
  }
  if (type != IMAGE_HDU) {
    if (!readTable(file, fileBytes, samples, primaryMedium, note, error)) return false;
    note = joinedNotes(armNote(file, content), note);
    return true;
  }
  if (!readImageHdu(file, fileContent, options, samples, primaryMedium, pixels, note, error))
    return false;
  if (pixels == 0) {
    error = "no spectrum (the first extension is an empty image)";
    return false;
  }
  return true;
}

// Puts samples that are not in ascending wavelength in that order, keeping the order of equal
// ones. Spectra that descend are reversed, not sorted.
void sortByWavelength(std::vector<SpectrumPoint>& samples) {
  const auto ascending = [](const SpectrumPoint& a, const SpectrumPoint& b) {
    return a.wavelength < b.wavelength;
  };
  const auto notDescending = [](const SpectrumPoint& a, const SpectrumPoint& b) {
    return a.wavelength <= b.wavelength;
  };
  if (std::adjacent_find(samples.begin(), samples.end(), notDescending) == samples.end()) {
    std::reverse(samples.begin(), samples.end());  // strictly descending: no equal ones to keep
    return;
  }
  std::stable_sort(samples.begin(), samples.end(), ascending);
}

// The bytes of `size` bytes of content padded with zeros to whole blocks.
std::size_t paddedBytes(std::size_t size) {
  return (size + kFitsBlockBytes - 1) / kFitsBlockBytes * kFitsBlockBytes;
}

// Reads the FITS content of `size` bytes at `content`, which is followed by zeros up to
// paddedBytes(size), so that CFITSIO never reads past it; the padding counts as missing data.
bool readFitsContent(char* content, std::size_t size, const FitsReadOptions& options,
                     std::vector<SpectrumPoint>& out, std::size_t maxSamples, FitsReadInfo& info,
                     std::string& error, FitsPixelDetail* detail) {
  if (size < kFitsSignatureChars ||
      std::memcmp(content, kFitsSignature, kFitsSignatureChars) != 0) {
    error = "not a FITS file";
    return false;
  }
  error = headerRefusal(std::string_view(content, size), 0, kMaxFitsBytes);
  if (!error.empty()) return false;
  // After the guard, which bounds the axis lengths wherever their cards stand.
  const std::string axisCardsNote = putAxisCardsInPlace(content, size, 0);
  const std::string_view padded(content, paddedBytes(size));
  // A fixed name: CFITSIO reads brackets in a name as a choice of extension or a filter.
  fitsfile* opened = nullptr;
  void* memory = content;
  std::size_t memorySize = padded.size();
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
  samples.detail = detail;
  if (!readOpenedFits(file.get(), padded, size, options, samples, info.note, error)) return false;
  if (out.empty()) {
    error = info.note.empty() ? "no valid sample (every value is blank or not finite)"
                              : "no valid sample (" + info.note + ")";
    return false;
  }
  info.note = joinedNotes(axisCardsNote, info.note);
  if (!samples.ascending) sortByWavelength(out);
  info.convertedToAir = samples.vacuum;
  info.overflowed = samples.overflowed;
  return true;
}

// Content read into memory with room after it for the padding to whole blocks, so that it is
// never copied for it.
struct PaddedContent {
  std::unique_ptr<char[]> bytes;  // paddedBytes(size) of them, the padding not yet zeroed
  std::size_t size;               // the content's own bytes
};

// Room for `size` bytes of content and their padding.
PaddedContent paddedRoom(std::size_t size) {
  return {std::make_unique_for_overwrite<char[]>(paddedBytes(size)), size};
}

// Reads the whole regular file open at `opened` from its start.
bool readWholeFile(const RegularFile& opened, PaddedContent& content, std::string& error) {
  if (opened.bytes > kMaxFitsBytes) {
    error = "larger than " + std::to_string(kMaxFitsBytes >> 20) + " MB";
    return false;
  }
  content = paddedRoom(static_cast<std::size_t>(opened.bytes));
  std::size_t have = 0;
  while (have < content.size) {
    const ssize_t got = pread(opened.descriptor, content.bytes.get() + have, content.size - have,
                              static_cast<off_t>(have));
    if (got < 0) {
      error = "the file cannot be read";
      return false;
    }
    if (got == 0) break;  // shortened while being read
    have += static_cast<std::size_t>(got);
  }
  content.size = have;
  return true;
}

// Reads FITS or gzip-compressed FITS content, taking `content` over.
bool readFitsBytes(PaddedContent content, const FitsReadOptions& options,
                   std::vector<SpectrumPoint>& out, std::size_t maxSamples, FitsReadInfo& info,
                   std::string& error, FitsPixelDetail* detail) {
  info = {false, false, {}};
  if (detail != nullptr) *detail = {};
  bool ok = false;
  try {
    if (startsLikeGzip(content.bytes.get(), content.size)) {
      std::string inflated;
      ok = inflateGzip(content.bytes.get(), content.size, kMaxDecompressedFitsBytes, inflated,
                       error);
      content.bytes.reset();
      if (ok) {
        const std::size_t size = inflated.size();
        inflated.resize(paddedBytes(size), '\0');
        ok = readFitsContent(inflated.data(), size, options, out, maxSamples, info, error, detail);
        if (!ok && error == "not a FITS file") error = "compressed, but not a FITS file";
      }
    } else {
      char* const bytes = content.bytes.get();
      std::memset(bytes + content.size, 0, paddedBytes(content.size) - content.size);
      ok = readFitsContent(bytes, content.size, options, out, maxSamples, info, error, detail);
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
                                FitsReadInfo& info, std::string& error,
                                const FitsReadOptions& options, FitsPixelDetail* detail) {
  PaddedContent copy;
  try {
    copy = paddedRoom(size);
  } catch (const std::bad_alloc&) {
    error = "not enough memory to read it";
    return false;
  }
  if (size > 0) std::memcpy(copy.bytes.get(), bytes, size);
  return readFitsBytes(std::move(copy), options, out, maxSamples, info, error, detail);
}

bool readOpenFitsSpectrum(const RegularFile& opened, std::vector<SpectrumPoint>& out,
                          std::size_t maxSamples, FitsReadInfo& info, std::string& error,
                          const FitsReadOptions& options, FitsPixelDetail* detail) {
  PaddedContent content;
  try {
    if (!readWholeFile(opened, content, error)) return false;
  } catch (const std::bad_alloc&) {
    error = "not enough memory to read it";
    return false;
  }
  return readFitsBytes(std::move(content), options, out, maxSamples, info, error, detail);
}

bool readFitsSpectrum(const char* path, std::vector<SpectrumPoint>& out, std::size_t maxSamples,
                      FitsReadInfo& info, std::string& error, const FitsReadOptions& options,
                      FitsPixelDetail* detail) {
  const RegularFile opened = openRegularFile(path);
  if (opened.descriptor < 0) {
    error = opened.notRegular ? "not a regular file" : "the file cannot be opened";
    return false;
  }
  const bool read = readOpenFitsSpectrum(opened, out, maxSamples, info, error, options, detail);
  close(opened.descriptor);
  return read;
}
