// Feeds arbitrary bytes to the reader of reference libraries (korva-type --reference), both as
// they are and with their checksum made to match, so that the fuzzer reaches past the checksum
// into every field: a library it accepts must write back to the same bytes and prepare its
// levels; a refusal must give its reason. Any disagreement aborts. Seeds (fuzz/corpus/reference):
// libraries of the first one and five stars of the shipped library, a version-1 header, and a
// version-3 library of two stars at two resolutions, with names and sources.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "typing/reference_library.h"

namespace {

void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "disagreement: %s\n", what);
    std::abort();
  }
}

void check(const std::string& bytes) {
  ReferenceLibrary library;
  std::string error;
  if (!decodeReferenceLibrary(bytes, "fuzz", library, error)) {
    require(!error.empty() && error.find("fuzz") != std::string::npos,
            "a refusal names the file and gives its reason");
    return;
  }
  require(encodeReferenceLibrary(library) == bytes, "an accepted library writes back the same");
  require(library.spectra.size() == library.stars.size() * kTypingPixels &&
              library.sampleWeights.size() == static_cast<std::size_t>(kTypingPixels),
          "an accepted library holds every star's samples and the weights");
  if (library.stars.size() <= 8) {
    prepareLevels(library);
    require(!library.levels.empty() && library.levels.size() == library.levelFwhm.size(),
            "its levels are made");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  check(bytes);
  constexpr std::size_t kChecksumAt = 12, kContentAt = 16;
  if (bytes.size() >= kContentAt) {
    const auto crc = static_cast<std::uint32_t>(crc32_z(
        crc32_z(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data() + kContentAt),
        bytes.size() - kContentAt));
    for (int b = 0; b < 4; ++b) bytes[kChecksumAt + b] = static_cast<char>((crc >> (8 * b)) & 0xff);
    check(bytes);
  }
  return 0;
}
