#include "workspace/file_replace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The permissions of the file being replaced, or those a newly created file gets.
mode_t replacementMode(const char* path) {
  struct stat existing;
  if (stat(path, &existing) == 0) return existing.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool writeAndSync(std::FILE* file, std::string_view contents) {
  return std::fwrite(contents.data(), 1, contents.size(), file) == contents.size() &&
         std::fflush(file) == 0 && fsync(fileno(file)) == 0;
}

// The file a write to `path` should change: a symbolic link is followed, so that saving through a
// link updates the file it names instead of replacing the link with a plain file.
std::string resolvedTarget(const char* path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(path, error)) return path;
  const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
  return error ? std::string(path) : target.string();
}

}  // namespace

bool replaceFileContents(const char* requestedPath, std::string_view contents) {
  const std::string target = resolvedTarget(requestedPath);
  const char* path = target.c_str();
  // Replacing by rename needs only the directory's permission: a file the user may not write
  // must still refuse the save.
  if (access(path, F_OK) == 0 && access(path, W_OK) != 0) return false;
  std::string temporary = target + ".XXXXXX";
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) return false;
  std::FILE* file = fdopen(descriptor, "w");
  if (file == nullptr) {
    close(descriptor);
    unlink(temporary.c_str());
    return false;
  }
  bool ok = fchmod(descriptor, replacementMode(path)) == 0 && writeAndSync(file, contents);
  ok = std::fclose(file) == 0 && ok;
  ok = ok && std::rename(temporary.c_str(), path) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}
