#include "workspace/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>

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

// The reason a new file cannot be made in a folder, for the user.
bool refuseNewFile(std::string* whyNot, int error) {
  if (error == EACCES || error == EPERM || error == EROFS) {
    return refuse(whyNot,
                  "The folder is read-only for you: KORVA saves a file by writing a new one "
                  "beside it and then replacing the old one. Choose another folder.");
  }
  return refuse(whyNot, std::strerror(error));
}

// Temporaries are this prefix and six letters or digits, a short name of their own so that a
// target name of any legal length leaves room for it.
constexpr std::string_view kTemporaryPrefix = ".korva-save-";
constexpr int kTemporarySuffixLength = 6;
constexpr int kTemporaryAttempts = 100;

std::string temporaryName() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string name(kTemporaryPrefix);
  for (int i = 0; i < kTemporarySuffixLength; ++i) name += kLetters[pick(random)];
  return name;
}

bool isTemporaryName(std::string_view name) {
  return name.size() == kTemporaryPrefix.size() + kTemporarySuffixLength &&
         name.starts_with(kTemporaryPrefix);
}

std::string folderOf(const char* path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

// 0, or the error number.
int writeAll(int descriptor, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t written = write(descriptor, contents.data(), contents.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return written < 0 ? errno : EIO;
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// The file that was at a name passes its owner and permissions to the one that replaces it.
// Owner before mode: a change of owner may clear set-id bits. Only the superuser may give a file
// away, and a user only to a group of theirs. 0, or the error number of the change of mode.
int keepOwnerAndMode(int descriptor, const struct stat& existing) {
  if (fchown(descriptor, existing.st_uid, existing.st_gid) != 0 &&
      fchown(descriptor, static_cast<uid_t>(-1), existing.st_gid) != 0) {
    // Neither kept: the file becomes the writer's, as any file they create.
  }
  return fchmod(descriptor, existing.st_mode & 07777) == 0 ? 0 : errno;
}

// An unnamed file is given a name through its entry in /proc, which any user may link.
bool unnamedFilesLinkable() {
  static const bool linkable = access("/proc/self/fd", X_OK) == 0;
  return linkable;
}

// Gives the unnamed file `descriptor` the name `at`, which must not exist. 0, or the error
// number.
int linkUnnamed(int descriptor, const char* at) {
  const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
  return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, at, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// Gives the unnamed file `descriptor` a new temporary name in `folder`, set in `temporary`. 0,
// or the error number.
int linkUnderTemporaryName(int descriptor, const std::string& folder, std::string& temporary) {
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    temporary = (fs::path(folder) / temporaryName()).string();
    const int error = linkUnnamed(descriptor, temporary.c_str());
    if (error != EEXIST) {
      if (error != 0) temporary.clear();
      return error;
    }
  }
  temporary.clear();
  return EEXIST;
}

// An error of open(O_TMPFILE) that says only that unnamed files cannot be made here.
bool unnamedFilesUnsupported(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT;
}

}  // namespace

int createLockedTemporary(const std::string& folder, std::string& path) {
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    path = (fs::path(folder) / (std::string(kTemporaryPrefix) + "XXXXXX")).string();
    const int descriptor = mkostemp(path.data(), O_CLOEXEC);
    if (descriptor < 0) return -1;
    // A cleaner may have taken it for dead in the moment before the lock: then it is no
    // longer in the folder, and a new one is made. Where the folder's system has no locks the
    // temporary stays unlocked, and a cleaner, who cannot lock it either, leaves it alone.
    struct stat own;
    if (flock(descriptor, LOCK_EX) != 0 || (fstat(descriptor, &own) == 0 && own.st_nlink > 0)) {
      return descriptor;
    }
    close(descriptor);
  }
  errno = EEXIST;
  return -1;
}

int removeDeadTemporaries(const char* folder) {
  DIR* listing = opendir(folder);
  if (listing == nullptr) return 0;
  const int at = dirfd(listing);
  int removed = 0;
  while (const dirent* entry = readdir(listing)) {
    if (!isTemporaryName(entry->d_name)) continue;
    const int descriptor =
        openat(at, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) continue;
    struct stat opened, named;
    // Its writer's lock ends with its writer. The name must still be the file locked: the
    // writer of a live one renames it away before it lets the lock go.
    if (fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) &&
        flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(at, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino &&
        unlinkat(at, entry->d_name, 0) == 0) {
      ++removed;
    }
    close(descriptor);
  }
  closedir(listing);
  return removed;
}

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

  std::string temporary;
  const int descriptor = createLockedTemporary(folderOf(path), temporary);
  if (descriptor < 0) return refuseNewFile(whyNot, errno);
  std::FILE* file = fdopen(descriptor, "w");
  if (file == nullptr) {
    close(descriptor);
    unlink(temporary.c_str());
    return refuse(whyNot, "No file could be opened for writing.");
  }
  errno = 0;
  int error = exists ? keepOwnerAndMode(descriptor, existing)
                     : (fchmod(descriptor, newFileMode()) == 0 ? 0 : errno);
  if (error == 0 && !writeAndSync(file, contents)) error = errno != 0 ? errno : EIO;
  // Renamed while still open, and so still locked: a cleaner never takes it for dead. Written
  // and synced, the file has nothing left for the close to report.
  if (error == 0 && std::rename(temporary.c_str(), path) != 0) error = errno;
  std::fclose(file);
  if (error != 0) {
    unlink(temporary.c_str());
    return refuse(whyNot, std::strerror(error));
  }
  return true;
}

namespace {

// Why the file at `path` (lstat in `existing`) may not be replaced by a generated file; nullptr
// when it may.
const char* generatedFileRefusal(const char* path, const struct stat& existing) {
  if (S_ISLNK(existing.st_mode)) {
    return "It is a symbolic link, which is not followed here, so it is left as it is.";
  }
  if (!S_ISREG(existing.st_mode)) return "It is not a regular file, so it is left as it is.";
  if (access(path, W_OK) != 0) return "The file is read-only.";
  return nullptr;
}

}  // namespace

bool writeGeneratedFile(const char* path, std::string_view contents, std::string* whyNot) {
  const std::string folder = folderOf(path);
  std::string temporary;  // the file's name until it is renamed to `path`; empty while it has none
  errno = EOPNOTSUPP;
  int descriptor = unnamedFilesLinkable()
                       ? open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666)
                       : -1;
  const bool unnamed = descriptor >= 0;
  if (unnamed) {
    // Locked before it has a name, so that no cleaner ever sees it unlocked.
    flock(descriptor, LOCK_EX);
  } else if (unnamedFilesUnsupported(errno)) {
    descriptor = createLockedTemporary(folder, temporary);
  }
  if (descriptor < 0) return refuseNewFile(whyNot, errno);

  // A new name is made first, in one step, and what is there is looked at only when the name
  // already exists: a look-up of a name not there yet waits on every creation in the folder.
  int error = unnamed ? 0 : (fchmod(descriptor, newFileMode()) == 0 ? 0 : errno);
  if (error == 0) error = writeAll(descriptor, contents);
  // The data starts on its way to disk now, while the run goes on, so that the run's closing
  // sync waits for little more than the journal; its result is that sync's to report.
  if (error == 0) sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
  if (error == 0 && unnamed) error = linkUnnamed(descriptor, path);
  if (error == EEXIST || (error == 0 && !unnamed)) {
    struct stat existing;
    const bool exists = lstat(path, &existing) == 0;
    if (const char* refusal = exists ? generatedFileRefusal(path, existing) : nullptr) {
      if (!temporary.empty()) unlink(temporary.c_str());
      close(descriptor);
      return refuse(whyNot, refusal);
    }
    error = exists ? keepOwnerAndMode(descriptor, existing) : 0;
    // Under a temporary name, renamed over the old file so that a reader sees the old file or
    // the new one whole.
    if (error == 0 && unnamed) error = linkUnderTemporaryName(descriptor, folder, temporary);
    // Should a link have been put at `path` since, the rename replaces the link itself: it never
    // writes through one.
    if (error == 0 && std::rename(temporary.c_str(), path) != 0) error = errno;
  }
  if (error != 0 && !temporary.empty()) unlink(temporary.c_str());
  close(descriptor);
  return error == 0 || refuse(whyNot, std::strerror(error));
}
