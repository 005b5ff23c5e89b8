/*
 * Opens first and judges afterwards through the descriptor, so the check and later reads concern
 * the same file even if the path is replaced in between.
 */
#include "workspace/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RegularFile openRegularFile(const char* path) {
  const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return {-1, false, 0};
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    return {-1, true, 0};
  }
  // Drops O_NONBLOCK, wanted only for the open.
  if (fcntl(descriptor, F_SETFL, O_RDONLY) != 0) {
    close(descriptor);
    return {-1, false, 0};
  }
  return {descriptor, false, static_cast<unsigned long long>(status.st_size)};
}
