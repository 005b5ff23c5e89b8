/*
 * Builds paths and message texts from where the running program stands, read from Linux's
 * /proc/self/exe link; a failed lookup gives an empty path or a fallback text instead of an
 * exception.
 */
#include "classify/installed_share.h"

#include <system_error>

namespace fs = std::filesystem;

fs::path installedShareFolder() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error || program.empty()) return {};
  // Normalising works on the text alone, without consulting the disk.
  return (program.parent_path() / KORVA_SHARE_FROM_BIN).lexically_normal();
}

std::string installedDemoText() {
  const fs::path share = installedShareFolder();
  std::error_code error;
  if (!share.empty() && fs::is_directory(share / "demo", error)) return (share / "demo").string();
  return "<prefix>/share/korva/demo";
}

std::string folderLookedIn(std::string_view path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(fs::path(path), error);
  if (error) return "the current folder";
  return absolute.lexically_normal().parent_path().string();
}
