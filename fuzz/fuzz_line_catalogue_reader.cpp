// Feeds arbitrary bytes to the line catalogue reader as a file, then draws every class and builds
// its help text: counts stay within the storage, every text is terminated within its field.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "lines/class_chooser.h"
#include "lines/line_catalogue.h"
#include "lines/line_overlay.h"
#include "platform/testing.h"

namespace {

std::string scratchPath;
LineCatalogue* catalogue;

void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

bool terminatedWithin(const char* text, std::size_t size) {
  return std::memchr(text, '\0', size) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform_testing::acknowledgeAllMessageBoxes(true);
  scratchPath = (std::filesystem::temp_directory_path() / "korva-fuzz-lines-XXXXXX").string();
  // mkstemp replaces the six X's in place, so from here scratchPath names the file it created.
  // Only the name is needed, as each input opens the file anew.
  const int descriptor = mkstemp(scratchPath.data());
  if (descriptor < 0) std::abort();
  close(descriptor);
  // Registered after scratchPath was constructed, so it runs before that string is destroyed.
  std::atexit([] { std::remove(scratchPath.c_str()); });
  catalogue = new LineCatalogue;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  // Mode "wb" empties the file first, so no bytes of a longer earlier input remain.
  std::FILE* file = std::fopen(scratchPath.c_str(), "wb");
  std::fwrite(bytes, 1, size, file);
  std::fclose(file);
  // Malformed text is no reason for the loader to fail: it skips lines it does not know.
  require(loadLineCatalogue(*catalogue, nullptr, scratchPath.c_str()) == 0, "file read");
  require(catalogue->classCount >= 0 && catalogue->classCount <= kMaxLineClasses, "class count");
  HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  // The reader can clamp wavelengths to INT_MIN or INT_MAX, so the views add a value next to
  // INT_MIN and a negative one to try the drawing arithmetic at its extremes.
  const ViewWindow views[] = {{3800, 800, 0, 10}, {-2147483647, 1, 0, 10}, {4000, -3, 0, 10}};
  // Goes over the whole array, not just classCount entries, so unused classes must be valid and
  // drawable too.
  for (const LineClass& c : catalogue->classes) {
    require(terminatedWithin(c.name, sizeof c.name), "name terminated");
    require(c.lineCount >= 0 && c.lineCount <= kMaxReferenceLines, "line count");
    require(c.helpLineCount >= 0 && c.helpLineCount <= kMaxHelpLines, "help line count");
    for (const ReferenceLine& r : c.lines) {
      require(terminatedWithin(r.lineLabel, sizeof r.lineLabel), "label terminated");
    }
    for (const auto& help : c.helpLines) require(terminatedWithin(help, sizeof help), "help");
    for (const ViewWindow& view : views) drawLineClass(dc, 1000, 800, view, c);
    require(lineClassHelpText(c).size() <= kMaxHelpLines * (kHelpLineSize - 2), "help size");
  }
  // Closing the recording yields the metafile handle, which must be deleted or every input would
  // leak one.
  DeleteEnhMetaFile(CloseEnhMetaFile(dc));
  return 0;
}
