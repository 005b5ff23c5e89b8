// Reading a text file one line at a time, in pieces of a fixed longest length, the way the
// program's own text files (settings, line catalogue) are read.
#pragma once

#include <cstdio>

// Reads the next piece of a line into `buffer` (`size` bytes, at least 2): at most size - 1
// characters, ending after the line feed when the line ends within them; the rest of a longer
// line is the next piece. A carriage return right before a line feed is dropped, so files
// written on Windows read like ours. The piece is terminated; a NUL byte of the file ends it
// early as text but still counts. Returns the number of characters read, or -1 at the end of
// the file when nothing was left.
int readLinePiece(std::FILE* file, char* buffer, int size);

// The most of one of the program's own text files that is read: far more than any settings file
// or line catalogue holds, and read in a moment.
constexpr unsigned long long kOwnTextFileLimit = 1ull << 20;

// One of the program's own text files (settings, line catalogue) opened for reading.
struct OwnTextFile {
  std::FILE* file;  // null when not opened; the caller closes it with std::fclose
  bool notRegular;  // something else stands at the path (a folder, a pipe, a device)
  bool overLimit;   // the file is longer than kOwnTextFileLimit, of which only so much is read
};

// Opens `path` as the spectrum files are opened (openRegularFile: a regular file only, never
// waiting on a pipe or a device), for reading with readLinePiece; reads end after
// kOwnTextFileLimit bytes, so that a huge or growing file cannot hold up the program.
OwnTextFile openOwnTextFile(const char* path);
