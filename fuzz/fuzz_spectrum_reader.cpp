// Feeds arbitrary bytes to the spectrum reader: the line scanner against sscanf, the in-memory
// parse against the fgets and sscanf reader, the parse in chunks against the parse in one go,
// and readSpectrumFile on the same bytes in a file. Any disagreement aborts.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fits/fits_spectrum.h"
#include "platform/testing.h"
#include "tests/workspace/reference_reader.h"
#include "workspace/spectrum_file.h"
#include "workspace/spectrum_text.h"

namespace {

std::string scratchPath;
Workspace* workspace;
std::vector<SpectrumPoint> samples(kMaxPoints);
std::vector<SpectrumPoint> chunkSamples(kMaxPoints);

void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "disagreement: %s\n", what);
    std::abort();
  }
}

bool sameSample(const SpectrumPoint& a, const SpectrumPoint& b) {
  return sameFloat(a.wavelength, b.wavelength) && sameFloat(a.flux, b.flux);
}

// The scanner and sscanf on the first line piece, up to its first NUL.
void checkScanner(const char* data, std::size_t size) {
  std::size_t length = 0;
  while (length < size && length < kSpectrumLinePieceChars && data[length] != '\0') ++length;
  const std::string text(data, length);
  float first = -7.0f;
  float second = -7.0f;
  float refFirst = -7.0f;
  float refSecond = -7.0f;
  const int mine = scanFloatPair(text.data(), text.data() + text.size(), first, second);
  const int ref = std::sscanf(text.c_str(), "%f %f", &refFirst, &refSecond);
  require(mine == ref, "scanFloatPair count");
  require(sameFloat(first, refFirst) && sameFloat(second, refSecond), "scanFloatPair values");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform_testing::acknowledgeAllMessageBoxes(true);
  scratchPath = (std::filesystem::temp_directory_path() / "korva-fuzz-spectrum-XXXXXX").string();
  const int descriptor = mkstemp(scratchPath.data());
  if (descriptor < 0) std::abort();
  close(descriptor);
  std::atexit([] { std::remove(scratchPath.c_str()); });
  workspace = new Workspace;
  resetWorkspace(*workspace);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const char* data = reinterpret_cast<const char*>(bytes);
  checkScanner(data, size);

  bool overflowed = false;
  const int count = parseSpectrumText(data, size, samples.data(), kMaxPoints, overflowed);
  require(count >= 0 && count <= kMaxPoints, "count in range");
  const std::vector<SpectrumPoint> ref = referenceSamples(std::string(data, size));
  require(static_cast<std::size_t>(count) == std::min<std::size_t>(ref.size(), kMaxPoints),
          "sample count against the fgets reader");
  for (int i = 0; i < count; ++i) require(sameSample(samples[i], ref[i]), "sample value");

  // The same text in chunks of a size taken from the input.
  const std::size_t chunk = 1 + (size > 0 ? bytes[0] % 64 : 0);
  SpectrumTextParse parse{chunkSamples.data(), kMaxPoints, 0, false};
  std::string pending;
  for (std::size_t at = 0; at < size && !parse.overflowed; at += chunk) {
    pending.append(data + at, std::min(chunk, size - at));
    pending.erase(0, parseSpectrumChunk(parse, pending.data(), pending.size(), at + chunk >= size));
  }
  require(parse.count == count, "chunked count");
  for (int i = 0; i < count; ++i) require(sameSample(chunkSamples[i], samples[i]), "chunk value");

  std::FILE* file = std::fopen(scratchPath.c_str(), "wb");
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  SpectrumSlot& slot = workspace->slots[1];
  const int before = slot.pointCount;
  if (startsLikeFits(data, size)) {
    // Content like FITS goes to the FITS reader: the file read must agree with it.
    std::vector<SpectrumPoint> fits;
    FitsReadInfo info{};
    std::string error;
    const bool read = readFitsSpectrumFromMemory(data, size, fits, kMaxPoints, info, error);
    require(readSpectrumFile(*workspace, 1, scratchPath.c_str(), nullptr) == (read ? 1 : -1),
            "FITS file read");
    require(slot.pointCount == (read ? static_cast<int>(fits.size()) : before), "FITS count");
    for (std::size_t i = 0; read && i < fits.size(); ++i)
      require(sameSample(slot.sourcePoints[i], fits[i]), "FITS value");
    return 0;
  }
  // A text without a sample is refused and leaves the slot as it was.
  require(readSpectrumFile(*workspace, 1, scratchPath.c_str(), nullptr) == (count > 0 ? 1 : -1),
          "file read");
  require(slot.pointCount == (count > 0 ? count : before), "file sample count");
  for (int i = 0; i < count; ++i)
    require(sameSample(slot.sourcePoints[i], samples[i]), "file value");
  return 0;
}
