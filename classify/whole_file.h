// A file read whole into memory.
#pragma once

#include <cstdint>
#include <string>

#include "workspace/spectrum_read_failure.h"

// Reads the regular file `path` whole into `text`; false when it is not one or cannot be read.
bool readWholeFile(const std::string& path, std::string& text);

// A standards list holds no more than this (over a thousand times the largest library in use): a
// larger file is no list, and is not read.
constexpr std::uintmax_t kLargestStandardsList = std::uintmax_t{64} << 20;

// Reads the standards list at `path` whole into `text`. False when it is no regular file or cannot
// be read (`error` empty), or when it is larger than kLargestStandardsList (`error` says so: "it
// is larger than 64 MiB, larger than any list of standards").
bool readStandardsListFile(const std::string& path, std::string& text, std::string& error);

// Why readStandardsListFile gave no list for `path`, to be worded by spectrumReadFailureText as
// every read failure is: the size refusal `error` it gave, else what the path holds now
// (something other than a regular file, or the errno of looking at it).
SpectrumReadFailure standardsListFailure(const std::string& path, const std::string& error);

// Why `path` is no folder to read standards from, for spectrumReadFailureText (errorNumber
// ENOTDIR for another file); errorNumber 0 for a folder.
SpectrumReadFailure standardsFolderFailure(const std::string& path);
