// The text of a spectrum file, in memory: splitting it into the lines a reader sees and scanning
// each line for its two numbers. Touches no file and no window.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "workspace/workspace.h"

// The most of a spectrum text that is read, as much as the decompressed content of a gzip FITS
// file: hundreds of times what a full slot takes as text, so that a huge or sparse file is
// refused soon instead of being read to its end.
constexpr unsigned long long kMaxSpectrumTextBytes = 128ull << 20;

// Why a spectrum text of `bytes` bytes is not read, naming the limit; empty when it is read.
std::string spectrumTextSizeRefusal(unsigned long long bytes);

// Longest piece of a line handed to the scanner; the rest of a longer line is the next line.
constexpr int kSpectrumLinePieceChars = 255;

// The end of the line piece that starts at p in [p, end): just past its line end, or pieceChars
// bytes on when no line end comes before, or at `end` when atEnd. Null when the piece's end is
// not yet in the data. Readers that take lines in pieces of a fixed longest length share it.
inline const char* linePieceEnd(const char* p, const char* end, std::size_t pieceChars,
                                bool atEnd) {
  const std::size_t left = static_cast<std::size_t>(end - p);
  const std::size_t window = left < pieceChars ? left : pieceChars;
  if (const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', window))) {
    return lineEnd + 1;
  }
  if (window == pieceChars) return p + pieceChars;
  return atEnd ? end : nullptr;
}

// Scans [begin, end) exactly as sscanf(text, "%f %f", &first, &second) does in the C locale, on
// a text that holds no NUL: returns -1 when the text is empty or white space only, else the
// number of values converted (0, 1 or 2); only the converted values are set. Hexadecimal,
// "inf", "infinity" and "nan" are accepted as sscanf accepts them.
int scanFloatPair(const char* begin, const char* end, float& first, float& second);

// Judges one line as read from a spectrum file (its line end may be included): a comment line
// ('#', 'c' or 'C' first) or a line that does not begin with two finite numbers gives false;
// a data line gives true and its sample. A NUL byte ends the line, as it ends a C string.
bool parseSpectrumLine(const char* begin, const char* end, SpectrumPoint& sample);

// Samples collected from a spectrum text, fed in chunks.
struct SpectrumTextParse {
  SpectrumPoint* samples;  // room for `capacity` samples, in file order
  int capacity;            // at most this many samples are kept
  int count;               // samples kept so far; 0
  bool overflowed;         // a data line beyond `capacity` was seen; reading can stop; false
};

// Consumes the whole lines at the start of [data, data + size), each split into pieces of at
// most kSpectrumLinePieceChars characters, and adds their samples. A carriage return before a
// line end is white space to the scanner, so "\r\n" line ends read like "\n" ones. Unless atEnd, a
// line whose end is not yet in the chunk is left for the next call. Stops early once `overflowed`
// is set. Returns the number of bytes consumed.
std::size_t parseSpectrumChunk(SpectrumTextParse& parse, const char* data, std::size_t size,
                               bool atEnd);

// The whole text at once: the samples of its data lines, at most `capacity` of them. Returns
// the number stored; `overflowed` tells whether more data lines followed.
int parseSpectrumText(const char* data, std::size_t size, SpectrumPoint* samples, int capacity,
                      bool& overflowed);
