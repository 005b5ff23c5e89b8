// A file read whole into memory.
#pragma once

#include <cstdint>
#include <string>

// Reads the regular file `path` whole into `text`; false when it is not one or cannot be read.
bool readWholeFile(const std::string& path, std::string& text);

// A standards list holds no more than this (over a thousand times the largest library in use): a
// larger file is no list, and is not read.
constexpr std::uintmax_t kLargestStandardsList = std::uintmax_t{64} << 20;

// Reads the standards list at `path` whole into `text`. False when it is no regular file or cannot
// be read (`error` empty), or when it is larger than kLargestStandardsList (`error` says so: "it
// is larger than 64 MiB, larger than any list of standards").
bool readStandardsListFile(const std::string& path, std::string& text, std::string& error);
