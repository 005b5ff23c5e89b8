/*
 * Turns the location of the running program or of a Python package into candidate paths and picks
 * the first that is a regular file. The search looks at names and file kinds only; content is
 * judged when the library is read. Disk queries take an error code, so a folder that cannot be
 * read counts as a miss instead of throwing.
 */
#include "typing/reference_location.h"

#include <filesystem>
#include <system_error>

#include "typing/typing_engine.h"

namespace fs = std::filesystem;

const char* const kShippedReferenceName = "miles.korvaref";

std::vector<std::string> referenceLibraryPlaces() {
  std::error_code error;
  // The kernel's link to the running executable, whatever the working directory.
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error || program.empty()) return {};
  const fs::path folder = program.parent_path();
  return {(folder / KORVA_SHARE_FROM_BIN / "reference" / kShippedReferenceName).lexically_normal(),
          (folder / "reference" / kShippedReferenceName).lexically_normal()};
}

std::string findReferenceLibrary() {
  for (const std::string& place : referenceLibraryPlaces()) {
    std::error_code error;
    if (fs::is_regular_file(place, error)) return place;
  }
  return {};
}

std::string findPackageReferenceLibrary(const std::string& packageFolder, std::string& error) {
  std::error_code absoluteError;
  const fs::path package = fs::absolute(packageFolder, absoluteError).lexically_normal();
  // Both climb by text alone: /usr/lib/pythonX.Y/site-packages/korva gives
  // /usr/share/korva/reference, and /b/python/korva gives /b/typing/reference.
  const std::vector<fs::path> folders = {
      (package / "../../../../share/korva/reference").lexically_normal(),
      (package / "../../typing/reference").lexically_normal()};
  std::string looked;
  for (const fs::path& folder : folders) {
    std::error_code code;
    if (fs::is_regular_file(folder / kShippedReferenceName, code))
      return (folder / kShippedReferenceName).string();
    looked += (looked.empty() ? "" : " and ") + folder.string();
  }
  error = "no reference library installed (looked for " + std::string(kShippedReferenceName) +
          " in " + looked + "); give reference";
  return {};
}

bool readTypingLibrary(const std::string& path, ReferenceLibrary& library, std::string& error) {
  if (!readReferenceLibrary(path, library, error)) return false;
  // A library refused here stays filled in, so callers must go by the return value.
  if (library.stars.size() < static_cast<std::size_t>(kTypingNeighbours)) {
    error = path + " holds fewer than " + std::to_string(kTypingNeighbours) + " stars";
    return false;
  }
  return true;
}
