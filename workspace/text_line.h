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
