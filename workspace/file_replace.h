// Writing a file so that a failure loses nothing: the old file stays until the new one is whole.
// Every writer here makes its new file beside the target under a hidden temporary name
// (".korva-save-" and six letters or digits), or with no name at all where the system allows,
// and holds a lock on it for as long as it lives, so that a temporary whose writer was killed
// can be told from one still being written.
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

// Writes `contents` as the file `path`, one of many files a run generates into a folder: a
// reader of `path` sees the old file or the new one whole, never a part; the new file's writeback
// is started but not waited for (the run syncs its files at its end). A symbolic link at `path` is
// never followed: it is refused, as are a target that is not a regular file and a read-only
// file; a file that was there keeps its permissions, and its owner and group where the process
// may set them; a new one gets the process's file mode mask. On failure nothing is left behind,
// `path` is as it was, false is returned and `whyNot`, when given, says why in one sentence.
// Safe to call from several threads at once.
bool writeGeneratedFile(const char* path, std::string_view contents, std::string* whyNot = nullptr);

// Removes from `folder` the temporaries of writers that are no longer alive (killed part-way),
// never one whose writer still holds it. Returns how many were removed.
int removeDeadTemporaries(const char* folder);

// Makes a new empty file in `folder` under a temporary name, set in `path`, and locks it for as
// long as the returned descriptor stays open. -1 with errno set when none can be made.
int createLockedTemporary(const std::string& folder, std::string& path);
