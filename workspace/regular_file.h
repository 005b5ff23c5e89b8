// Opening a file the user named, for reading, without ever waiting on something that is not a
// plain file.
#pragma once

#include <cstddef>
#include <string>

// What opening a path for reading found.
struct RegularFile {
  int descriptor;            // open for reading, reads blocking as usual; -1 when not opened
  bool notRegular;           // something else is there (a pipe, a device, a folder)
  unsigned long long bytes;  // the file's size when it was opened
};

// Opens the regular file at `path` for reading. A pipe or a device could block the open or be
// read for ever, so the path is opened without waiting and checked before anything is read;
// anything but a regular file is closed again. The caller closes the descriptor.
RegularFile openRegularFile(const char* path);

// Reads the regular file at `path` whole into `bytes`, opened as openRegularFile opens it, when
// it holds at most `mostBytes`: a larger file is refused before anything is read, and one that
// grows while it is read is refused once it passes the bound, so the memory taken never exceeds
// it. True when read; else false with `whyNot` set to a short reason for a message after the
// file's name ("No such file or directory", "is not a regular file", "is larger than 1048576
// bytes, more than it can be"); `bytes` is then empty.
bool readBoundedRegularFile(const char* path, std::size_t mostBytes, std::string& bytes,
                            std::string& whyNot);
