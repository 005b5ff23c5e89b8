// Writing a file so that a failure loses nothing: the old file stays until the new one is whole.
#pragma once

#include <string>
#include <string_view>

// Writes `contents` to a new temporary file in the folder of `path` and renames it over `path`
// only when it is complete and flushed to disk. A symbolic link is followed, also one whose
// target does not exist yet (the target is created). A file that was there keeps its
// permissions, and its owner and group where the process may set them. Refused, with nothing
// written: a target that is not a regular file (a device, a FIFO, a socket, a directory), a
// read-only file, and a file in a folder where no new file can be made (the file could then only
// be overwritten in place, and a failure part-way would lose it). On any failure the temporary
// is removed, `path` is left as it was, false is returned and, when `whyNot` is given, it is set
// to one sentence for the user saying why. Safe to call from several threads at once.
bool replaceFileContents(const char* path, std::string_view contents,
                         std::string* whyNot = nullptr);
