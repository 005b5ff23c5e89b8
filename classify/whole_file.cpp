// A file read whole into memory.
#include "classify/whole_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

bool readWholeFile(const std::string& path, std::string& text) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // Stream buffer iterators take the characters as they are, whitespace included, and binary mode
  // leaves line ends unchanged.
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool readStandardsListFile(const std::string& path, std::string& text, std::string& error) {
  error.clear();
  std::error_code code;
  // The size is asked before reading, so that an oversized list is not loaded into memory.
  // Anything but a regular file skips this test and fails in readWholeFile, which leaves `error`
  // empty.
  if (std::filesystem::is_regular_file(path, code) &&
      std::filesystem::file_size(path, code) > kLargestStandardsList) {
    error = "it is larger than " + std::to_string(kLargestStandardsList >> 20) +
            " MiB, larger than any list of standards";
    return false;
  }
  return readWholeFile(path, text);
}

SpectrumReadFailure standardsListFailure(const std::string& path, const std::string& error) {
  SpectrumReadFailure failure{0, false, error, false};
  if (!error.empty()) return failure;
  struct stat status;
  // The path is looked at afresh: if it names a regular file by now, the failure returned carries
  // no cause.
  if (::stat(path.c_str(), &status) != 0) {
    failure.errorNumber = errno;
  } else if (!S_ISREG(status.st_mode)) {
    failure.notPlainFile = true;
  }
  return failure;
}

SpectrumReadFailure standardsFolderFailure(const std::string& path) {
  SpectrumReadFailure failure{0, false, {}, false};
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) {
    failure.errorNumber = errno;
  } else if (!S_ISDIR(status.st_mode)) {
    // stat succeeded here and gave no errno, so ENOTDIR is supplied by hand.
    failure.errorNumber = ENOTDIR;
  }
  return failure;
}
