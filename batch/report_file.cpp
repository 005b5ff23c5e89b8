/*
 * Replaces a file in one step: the contents go to a temporary beside it, which takes over the name
 * only once everything is on disk. The first step that fails stops the ones after it, and its
 * errno gives the reason.
 */
#include "batch/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

std::atomic<unsigned long> temporaryCount{0};

bool writeAll(int descriptor, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t written = write(descriptor, contents.data(), contents.size());
    // A signal may interrupt a write before any byte is taken, so it is tried again; a short write
    // just continues with the rest.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

bool writeFileWhole(const std::string& path, std::string_view contents, std::string& reason) {
  struct stat existing;
  const bool exists = lstat(path.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    reason = "it is not a regular file";
    return false;
  }
  // A hidden name no other thread or process uses, in the same folder so that the rename is
  // atomic; the system applies the umask to the new file.
  const std::filesystem::path target(path);
  const std::string temporary =
      (target.parent_path() / ("." + target.filename().string() + ".part-" +
                               std::to_string(getpid()) + "-" + std::to_string(temporaryCount++)))
          .string();
  const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    reason = std::strerror(errno);
    return false;
  }
  // fsync must come before the rename, or a crash could leave the name on incomplete contents. The
  // mask keeps the permission bits and drops the file type.
  bool ok = (!exists || fchmod(descriptor, existing.st_mode & 07777) == 0) &&
            writeAll(descriptor, contents) && fsync(descriptor) == 0;
  int error = ok ? 0 : errno;
  // Some file systems report a failed write only at close; an earlier error keeps precedence.
  if (close(descriptor) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(temporary.c_str());
    reason = std::strerror(error != 0 ? error : EIO);
  }
  return ok;
}
