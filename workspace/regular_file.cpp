/*
 * Opens a path without waiting, keeps the descriptor only for a regular file, and reads such a
 * file whole into a string under a byte bound, checked against the size at opening and again
 * against the bytes that arrived.
 */
#include "workspace/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

RegularFile openRegularFile(const char* path) {
  const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return {-1, false, 0};
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    return {-1, true, 0};
  }
  // O_NONBLOCK was wanted only for the open; F_SETFL replaces the status flags and ignores the
  // access mode.
  if (fcntl(descriptor, F_SETFL, O_RDONLY) != 0) {
    close(descriptor);
    return {-1, false, 0};
  }
  return {descriptor, false, static_cast<unsigned long long>(status.st_size)};
}

bool readBoundedRegularFile(const char* path, std::size_t mostBytes, std::string& bytes,
                            std::string& whyNot) {
  bytes.clear();
  errno = 0;
  const RegularFile file = openRegularFile(path);
  if (file.descriptor < 0) {
    whyNot = file.notRegular ? "is not a regular file"
                             : std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  const std::string tooLarge =
      "is larger than " + std::to_string(mostBytes) + " bytes, more than it can be";
  if (file.bytes > mostBytes) {
    close(file.descriptor);
    whyNot = tooLarge;
    return false;
  }
  // One byte more than the bound is asked for, to see a file that grew past it.
  bytes.resize(static_cast<std::size_t>(file.bytes) + 1);
  std::size_t got = 0;
  int error = 0;
  for (;;) {
    // With a bound of 10 and a size of 3 the buffer starts at 4 bytes; if the file keeps growing
    // it becomes 8, then 11, and a full 11 ends the loop as too large.
    if (got == bytes.size()) {
      if (bytes.size() > mostBytes) break;
      bytes.resize(std::min(mostBytes + 1, 2 * bytes.size()));
    }
    const ssize_t read = ::read(file.descriptor, bytes.data() + got, bytes.size() - got);
    if (read < 0 && errno == EINTR) continue;
    // Saved here because close() may overwrite errno.
    if (read < 0) error = errno;
    if (read <= 0) break;
    got += static_cast<std::size_t>(read);
  }
  close(file.descriptor);
  if (error != 0 || got > mostBytes) {
    bytes.clear();
    whyNot = error != 0 ? std::strerror(error) : tooLarge;
    return false;
  }
  bytes.resize(got);
  return true;
}
