/*
 * Reads text through one fixed buffer, so a line's length is bounded before it is copied and
 * passed on, and checks that a summary path is a regular file before opening it.
 */
#include "runs/bounded_lines.h"

#include <filesystem>
#include <vector>

bool readBoundedLines(std::istream& in, const LineLimits& limits,
                      const std::function<bool(const std::string&, std::size_t)>& take,
                      std::string& error) {
  // Room for one byte more than the longest line, to see that a line is longer.
  std::vector<char> buffer(limits.longestLine + 2);
  std::string line;
  for (std::size_t number = 1;; ++number) {
    in.getline(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (in.bad()) {
      error = "it cannot be read";
      return false;
    }
    const bool atEnd = in.eof();
    // This must precede the length test, since reading nothing at the end also sets the fail bit.
    if (atEnd && got == 0) return true;
    // The count includes the removed newline: with a limit of 4, "abcd\n" gives got 5 and length
    // 4, while a last "abcd" gives 4 and 4.
    const std::size_t length = atEnd ? got : got - 1;  // without the line end read
    // Under that limit "abcde\n" still fits the buffer and is caught by its length; "abcdef" fills
    // it and sets the fail bit.
    if ((in.fail() && !atEnd) || length > limits.longestLine) {
      error = "line " + std::to_string(number) + " is longer than " +
              std::to_string(limits.longestLine) + " bytes";
      return false;
    }
    if (number > limits.mostLines) {
      error = "it has more than " + std::to_string(limits.mostLines) + " lines";
      return false;
    }
    line.assign(buffer.data(), length);
    if (!take(line, number)) return false;
    if (atEnd) return true;
  }
}

bool openSummaryFile(const std::string& path, std::ifstream& file, std::string& error) {
  std::error_code code;
  if (std::filesystem::is_regular_file(path, code)) file.open(path, std::ios::binary);
  if (file.is_open()) return true;
  error = "cannot read the summary " + path;
  return false;
}
