// A file read whole into memory.
#include "batch/whole_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace {

namespace fs = std::filesystem;

}  // namespace

bool readWholeFile(const std::string& path, std::string& text) {
  std::error_code code;
  // A folder or a pipe is refused before it is opened, and text is then left unchanged.
  if (!fs::is_regular_file(path, code)) return false;
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  // An empty file sets the failure state of contents, not of file, so it still counts as read.
  contents << file.rdbuf();
  text = contents.str();
  return static_cast<bool>(file);
}
