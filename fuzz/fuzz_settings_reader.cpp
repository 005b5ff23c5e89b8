// Feeds arbitrary bytes to the settings reader as "korva.ini", then writes the settings it read
// and reads them again: whatever was read must come back unchanged from the file written.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/testing.h"
#include "workspace/settings_file.h"

namespace {

Workspace* first;
Workspace* second;
std::filesystem::path scratch;

void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

bool terminatedWithin(const char* text, std::size_t size) {
  return std::memchr(text, '\0', size) != nullptr;
}

void writeIni(const std::string& bytes) {
  std::FILE* file = std::fopen("korva.ini", "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform_testing::acknowledgeAllMessageBoxes(true);
  std::string directory =
      (std::filesystem::temp_directory_path() / "korva-fuzz-settings-XXXXXX").string();
  if (mkdtemp(directory.data()) == nullptr) std::abort();
  scratch = directory;
  std::atexit([] { std::filesystem::remove_all(scratch); });
  first = new Workspace;
  second = new Workspace;
  return 0;
}

// The reader looks in the current directory; the fuzzer's own paths are relative to the first.
struct InScratchDirectory {
  std::filesystem::path previous = std::filesystem::current_path();
  InScratchDirectory() { std::filesystem::current_path(scratch); }
  ~InScratchDirectory() { std::filesystem::current_path(previous); }
};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const InScratchDirectory inScratch;
  writeIni(std::string(reinterpret_cast<const char*>(bytes), size));
  resetWorkspace(*first);
  readSettings(*first, nullptr);
  platform_testing::runUntilIdle();  // "Full Width" posts, with no window to go to
  require(terminatedWithin(first->dataPath, kPathSize), "data path terminated");
  require(terminatedWithin(first->standardsPath, kPathSize), "standards path terminated");
  require(std::isfinite(first->stackOffset), "offset finite");
  require(first->colorOn == 0 || first->colorOn == 1, "colour flag");

  writeIni(settingsFileText(*first));
  resetWorkspace(*second);
  readSettings(*second, nullptr);
  platform_testing::runUntilIdle();
  require(settingsFileText(*first) == settingsFileText(*second), "settings read back as written");
  return 0;
}
