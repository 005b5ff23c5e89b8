// A file read whole into memory.
#include "classify/whole_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

bool readWholeFile(const std::string& path, std::string& text) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}
