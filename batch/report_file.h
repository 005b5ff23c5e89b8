// Writing reports from many threads at once, each whole or not at all.
#pragma once

#include <string>
#include <string_view>

// Writes `contents` to a new file beside `path` (created with the permissions the process gives
// any new file, or those of the file it replaces), flushes it to disk and renames it over `path`.
// Safe to call from several threads: unlike replaceFileContents it never reads the process's
// umask, which can only be read by changing it. On failure nothing is left behind, `path` is as
// it was, and `reason` says why.
bool writeFileWhole(const std::string& path, std::string_view contents, std::string& reason);
