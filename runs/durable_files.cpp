#include "runs/durable_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

// 0, or the error number of opening `path` with `flags` or of `sync` on it.
int openAndSync(const std::string& path, int flags, int (*sync)(int)) {
  const int descriptor = open(path.c_str(), flags | O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return errno;
  const int error = sync(descriptor) == 0 ? 0 : errno;
  close(descriptor);
  return error;
}

}  // namespace

int syncFileData(const std::string& path) {
  return openAndSync(path, O_NOFOLLOW, fdatasync);
}

int syncFolderEntries(const std::string& folder) {
  return openAndSync(folder, O_DIRECTORY, fsync);
}
