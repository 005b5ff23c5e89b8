// Text read one line at a time with limits that real files never meet, so that a device, a
// sparse file or a runaway pipe given as a list stops the run with a reason instead of filling
// the memory.
#pragma once

#include <cstddef>
#include <fstream>
#include <functional>
#include <istream>
#include <string>

struct LineLimits {
  std::size_t longestLine;  // bytes, without the line end
  std::size_t mostLines;    // empty ones included
};

// A summary table holds no row longer than a path and a few names and figures, and not more
// rows than any survey has spectra.
inline constexpr LineLimits kSummaryLimits{65536, std::size_t{1} << 26};

// Opens the summary at `path` into `file` when it names a regular file; else false with "cannot
// read the summary <path>" in `error`.
bool openSummaryFile(const std::string& path, std::ifstream& file, std::string& error);

// Calls take(line, number) for each line of `in` in order, numbered from 1, without its line
// end (a last line without one counts). Returns false with a reason in `error` when a line is
// longer than limits.longestLine, when there are more than limits.mostLines lines ("line 3 is
// longer than 4095 bytes", "it has more than 67108864 lines"), when the stream cannot be read,
// or when take returns false (take sets `error` then).
bool readBoundedLines(std::istream& in, const LineLimits& limits,
                      const std::function<bool(const std::string&, std::size_t)>& take,
                      std::string& error);
