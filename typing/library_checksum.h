// A checksum of a reference library file, for the provenance line of a summary.
#pragma once

#include <string>

// The 64-bit FNV-1a hash of the bytes of the file at `path`, as 16 lower-case hex digits; empty
// when the file cannot be read.
std::string libraryFileChecksum(const std::string& path);
