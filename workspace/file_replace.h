// Writing a file so that a failure loses nothing: the old file stays until the new one is whole.
#pragma once

#include <string_view>

// Writes `contents` to a new temporary file beside `path` and renames it over `path` only when
// it is complete and flushed to disk; a file that was there keeps its permissions. On any
// failure the temporary is removed, `path` is left as it was, and false is returned.
bool replaceFileContents(const char* path, std::string_view contents);
