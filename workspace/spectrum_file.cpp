#include "workspace/spectrum_file.h"

#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fits/fits_spectrum.h"
#include "workspace/file_replace.h"
#include "workspace/spectrum_read_failure.h"
#include "workspace/spectrum_source.h"
#include "workspace/spectrum_text.h"

namespace {

constexpr std::size_t kReadBlockBytes = 256 * 1024;

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Reads the file in large blocks and collects its samples; stops at the first data line beyond
// the parse's capacity, so that a huge file whose samples fill the slot early is read no further.
// Returns false if reading fails (a directory, an I/O error), and also, with `tooLarge` set, when
// more than kMaxSpectrumTextBytes would have to be read.
bool readSamples(std::FILE* file, SpectrumTextParse& parse, bool& tooLarge) {
  std::setvbuf(file, nullptr, _IONBF, 0);  // the blocks are large: read straight into them
  // Room for a block after the unfinished line kept from the previous one.
  constexpr std::size_t kBufferBytes = kReadBlockBytes + kSpectrumLinePieceChars;
  const auto buffer = std::make_unique_for_overwrite<char[]>(kBufferBytes);
  std::size_t kept = 0;
  unsigned long long total = 0;
  tooLarge = false;
  for (;;) {
    const std::size_t got = std::fread(buffer.get() + kept, 1, kBufferBytes - kept, file);
    if (std::ferror(file)) return false;
    total += got;
    const bool atEnd = std::feof(file) != 0;
    const std::size_t have = kept + got;
    const std::size_t used = parseSpectrumChunk(parse, buffer.get(), have, atEnd);
    if (atEnd || parse.overflowed) return true;
    if (total > kMaxSpectrumTextBytes) {
      tooLarge = true;
      return false;
    }
    kept = have - used;
    std::memmove(buffer.get(), buffer.get() + used, kept);
  }
}

// Appends one "%8.2f %f\n" line. Formatted by hand rather than with printf so that the decimal
// point stays '.' whatever locale the process runs in.
void appendSampleLine(std::string& out, float wavelength, double flux) {
  // Room for the widest double in fixed notation with six decimals.
  char number[400];
  auto formatted = std::to_chars(number, number + sizeof number, static_cast<double>(wavelength),
                                 std::chars_format::fixed, 2);
  const std::size_t width = static_cast<std::size_t>(formatted.ptr - number);
  if (width < 8) out.append(8 - width, ' ');
  out.append(number, width);
  out.push_back(' ');
  formatted = std::to_chars(number, number + sizeof number, flux, std::chars_format::fixed, 6);
  out.append(number, formatted.ptr);
  out.push_back('\n');
}

// Puts `count` samples read from `path` into the slot and returns the slot. When more were in the
// file, the warning is told before the slot changes: the plot may repaint while the box is up,
// and must not find a slot holding new points that are not yet rebuilt for display.
int storeSamples(Workspace& ws, int slot, const char* path, HWND owner,
                 const SpectrumPoint* samples, int count, bool overflowed) {
  if (overflowed) {
    const std::string text = std::string(path) + "\nholds more than " + std::to_string(kMaxPoints) +
                             " samples; only the first " + std::to_string(kMaxPoints) +
                             " were read.";
    MessageBoxA(owner, text.c_str(), "Read Warning", MB_OK);
  }
  SpectrumSlot& target = ws.slots[slot];
  std::memcpy(target.sourcePoints, samples,
              sizeof(SpectrumPoint) * static_cast<std::size_t>(count));
  target.pointCount = count;
  target.loaded = 1;
  return slot;
}

// Tells the user why the spectrum file at `path` is not read.
void refuseFile(const char* path, HWND owner, const std::string& reason) {
  const std::string text = std::string(path) + "\nis not a spectrum that can be read: " + reason;
  MessageBoxA(owner, text.c_str(), "Read Error!", MB_OK);
}

// The FITS spectrum open at `opened`, the file at `path`, into the slot; a file it cannot read
// gets a box naming the reason. The descriptor is closed once read, before any box.
int readFitsIntoSlot(Workspace& ws, int slot, const RegularFile& opened, const char* path,
                     HWND owner, bool* convertedToAir) {
  std::vector<SpectrumPoint> samples;
  FitsReadInfo info;
  std::string reason;
  const bool read = readOpenFitsSpectrum(opened, samples, kMaxPoints, info, reason);
  close(opened.descriptor);
  if (!read) {
    refuseFile(path, owner, reason);
    return -1;
  }
  // Which spectrum of an archive's layout was taken, told before the slot changes.
  if (!info.note.empty()) {
    const std::string text = std::string(path) + "\n" + info.note + ".";
    MessageBoxA(owner, text.c_str(), "Read Warning", MB_OK);
  }
  storeSamples(ws, slot, path, owner, samples.data(), static_cast<int>(samples.size()),
               info.overflowed);
  if (convertedToAir != nullptr) *convertedToAir = info.convertedToAir;
  return slot;
}

}  // namespace

int readSpectrumFile(Workspace& ws, int slot, const char* path, HWND owner, bool* convertedToAir) {
  assert(slot >= 0 && slot < kSlotCount && "slot index");
  const SpectrumSource source = openSpectrumFile(path);
  const RegularFile& opened = source.file;
  const int descriptor = opened.descriptor;
  if (source.fits) return readFitsIntoSlot(ws, slot, opened, path, owner, convertedToAir);
  if (convertedToAir != nullptr) *convertedToAir = false;
  FilePtr file(descriptor >= 0 ? fdopen(descriptor, "r") : nullptr, &std::fclose);
  if (descriptor >= 0 && file == nullptr) close(descriptor);
  // Samples are collected apart and copied into the slot only when the whole file was read.
  auto samples = std::make_unique_for_overwrite<SpectrumPoint[]>(kMaxPoints);
  SpectrumTextParse parse{samples.get(), kMaxPoints, 0, false};
  bool tooLarge = false;
  const bool read = file != nullptr && readSamples(file.get(), parse, tooLarge);
  if (tooLarge) {
    refuseFile(path, owner, spectrumTextSizeRefusal(kMaxSpectrumTextBytes + 1));
    return -1;
  }
  if (!read) {
    // The first line as it always was; then which file, and why.
    const int error = descriptor < 0 ? source.openError : errno;
    const std::string why = opened.notRegular ? "It is not a plain file (a folder or a device)."
                            : error != 0      ? std::string(std::strerror(error)) + "."
                                              : "It could not be read.";
    const std::string text = std::string("Error opening file\n") + path + "\n" + why;
    MessageBoxA(owner, text.c_str(), "Read Error!", MB_OK);
    return -1;
  }
  file.reset();
  // A file without a sample (empty, prose, binary) must not leave the slot looking loaded under
  // its name while it still holds the points of an earlier file.
  if (parse.count == 0) {
    const std::string text =
        std::string(path) + "\n" + spectrumReadFailureText({0, false, {}, true}) + ".";
    MessageBoxA(owner, text.c_str(), "Read Error!", MB_OK);
    return -1;
  }

  return storeSamples(ws, slot, path, owner, samples.get(), parse.count, parse.overflowed);
}

bool writeSpectrumFile(const Workspace& ws, const char* path, HWND owner) {
  const SpectrumSlot& slot = ws.slots[0];
  std::string text;
  text.reserve(static_cast<std::size_t>(slot.pointCount) * 24);
  // The stacking raise is only for display: the file holds the spectrum's own fluxes.
  for (int j = 0; j < slot.pointCount; ++j) {
    const SpectrumPoint& own = slot.ownPoints[j];
    appendSampleLine(text, own.wavelength, own.flux);
  }
  std::string whyNot;
  if (!replaceFileContents(path, text, &whyNot)) {
    const std::string message = std::string("Error writing file\n") + path + "\n" + whyNot;
    MessageBoxA(owner, message.c_str(), "Write Error!", MB_OK);
    return false;
  }
  return true;
}
