// Opening a file the user named, for reading, without ever waiting on something that is not a
// plain file.
#pragma once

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
