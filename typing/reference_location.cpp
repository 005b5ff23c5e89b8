/*
 * Builds candidate paths from the location of the running program, not the working directory, and
 * picks the first that holds a file.
 */
#include "typing/reference_location.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

const char* const kShippedReferenceName = "miles.korvaref";

std::vector<std::string> referenceLibraryPlaces() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error || program.empty()) return {};
  const fs::path folder = program.parent_path();
  // lexically_normal tidies the path as text without touching the disk, so missing places can
  // still be listed in a message.
  return {(folder / KORVA_SHARE_FROM_BIN / "reference" / kShippedReferenceName).lexically_normal(),
          (folder / "reference" / kShippedReferenceName).lexically_normal()};
}

std::string findReferenceLibrary() {
  for (const std::string& place : referenceLibraryPlaces()) {
    // The error_code overload reports instead of throwing, so an unreadable place is passed over.
    std::error_code error;
    if (fs::is_regular_file(place, error)) return place;
  }
  return {};
}
