#include "workspace/file_replace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>

namespace {

namespace fs = std::filesystem;

// Links followed before a chain is taken for a loop, as the system itself allows.
constexpr int kMostLinksFollowed = 40;

// The process's file mode mask, read without changing it where the system tells it (a set
// and reset would let a file made by another thread meanwhile come out without the mask).
mode_t currentFileModeMask() {
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[128];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status) != nullptr) {
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    }
    std::fclose(status);
    if (found) return static_cast<mode_t>(mask);
  }
  static std::mutex settingMask;
  const std::lock_guard<std::mutex> hold(settingMask);
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// The permissions a newly created file gets.
mode_t newFileMode() {
  return 0666 & ~currentFileModeMask();
}

bool writeAndSync(std::FILE* file, std::string_view contents) {
  return std::fwrite(contents.data(), 1, contents.size(), file) == contents.size() &&
         std::fflush(file) == 0 && fsync(fileno(file)) == 0;
}

// The file a write to `path` should change: symbolic links are followed one by one, so that a
// link whose target is missing names the file to create rather than being replaced itself.
// None when the chain does not end.
std::optional<fs::path> linkTarget(const char* path) {
  fs::path at = path;
  for (int hop = 0; hop < kMostLinksFollowed; ++hop) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(at, error))) return at;
    const fs::path next = fs::read_symlink(at, error);
    if (error) return at;
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  return std::nullopt;
}

bool refuse(std::string* whyNot, const char* reason) {
  if (whyNot != nullptr) *whyNot = reason;
  return false;
}

}  // namespace

bool replaceFileContents(const char* requestedPath, std::string_view contents,
                         std::string* whyNot) {
  const std::optional<fs::path> resolved = linkTarget(requestedPath);
  if (!resolved) return refuse(whyNot, "The path is a loop of symbolic links.");
  const fs::path& target = *resolved;
  const char* path = target.c_str();

  struct stat existing;
  const bool exists = lstat(path, &existing) == 0;
  // A rename would put a plain file in the place of a device, a FIFO or a socket.
  if (exists && !S_ISREG(existing.st_mode)) {
    return refuse(whyNot, "It is not a regular file, so it is left as it is.");
  }
  // Replacing by rename needs only the folder's permission: a file the user may not write
  // must still refuse the save.
  if (exists && access(path, W_OK) != 0) return refuse(whyNot, "The file is read-only.");

  // A short name of its own, so that a target name of any legal length leaves room for it.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string temporary = (folder / ".korva-save-XXXXXX").string();
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) {
    if (errno == EACCES || errno == EPERM || errno == EROFS) {
      return refuse(whyNot,
                    "The folder is read-only for you: KORVA saves a file by writing a new one "
                    "beside it and then replacing the old one. Choose another folder.");
    }
    return refuse(whyNot, std::strerror(errno));
  }
  std::FILE* file = fdopen(descriptor, "w");
  if (file == nullptr) {
    close(descriptor);
    unlink(temporary.c_str());
    return refuse(whyNot, "No file could be opened for writing.");
  }
  // Owner before mode: a change of owner may clear set-id bits. Only the superuser may give a
  // file away, and a user only to a group of theirs.
  if (exists && fchown(descriptor, existing.st_uid, existing.st_gid) != 0 &&
      fchown(descriptor, static_cast<uid_t>(-1), existing.st_gid) != 0) {
    // Neither kept: the file becomes the saver's, as any file they create.
  }
  errno = 0;
  int error = 0;
  if (fchmod(descriptor, exists ? existing.st_mode & 07777 : newFileMode()) != 0 ||
      !writeAndSync(file, contents)) {
    error = errno != 0 ? errno : EIO;
  }
  if (std::fclose(file) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temporary.c_str(), path) != 0) error = errno;
  if (error != 0) {
    unlink(temporary.c_str());
    return refuse(whyNot, std::strerror(error));
  }
  return true;
}
