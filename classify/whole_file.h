// A file read whole into memory.
#pragma once

#include <string>

// Reads the regular file `path` whole into `text`; false when it is not one or cannot be read.
bool readWholeFile(const std::string& path, std::string& text);
