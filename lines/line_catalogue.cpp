#include "lines/line_catalogue.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "workspace/text_line.h"

LineCatalogue theLineCatalogue;

namespace {

constexpr int kPieceSize = 80;  // lines are read in pieces of 79 characters

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

bool startsWith(const char* line, std::string_view keyword) {
  return std::strncmp(line, keyword.data(), keyword.size()) == 0;
}

// A leading whole number as "%d" reads it: blanks, a sign, digits. A number beyond the int
// range stands at its nearest end, which no view reaches.
bool leadingNumber(const char* line, int& number) {
  const char* at = line;
  while (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\v' || *at == '\f' || *at == '\r') {
    ++at;
  }
  const bool negative = *at == '-';
  if (*at == '+' || *at == '-') ++at;
  if (*at < '0' || *at > '9') return false;
  const char* end = at;
  while (*end >= '0' && *end <= '9') ++end;
  long long value = 0;
  const auto [ptr, error] = std::from_chars(at, end, value);
  if (error != std::errc{} || value > INT_MAX) {
    number = negative ? INT_MIN : INT_MAX;
  } else {
    number = static_cast<int>(negative ? -value : value);
  }
  return true;
}

// The text after the first double quote, up to the next one or the end of the line; whether the
// line has a quote at all.
bool quotedLabel(const char* line, std::string_view& label) {
  const char* open = std::strchr(line, '"');
  if (open == nullptr) return false;
  const char* start = open + 1;
  const size_t length = std::strcspn(start, "\"\n");
  label = std::string_view(start, length);
  return true;
}

// Stores at most 5 characters, never half of a UTF-8 character.
void storeLabel(ReferenceLine& entry, std::string_view label) {
  size_t length = std::min(label.size(), static_cast<size_t>(kLineLabelSize - 1));
  if (length < label.size()) {
    while (length > 0 && (static_cast<unsigned char>(label[length]) & 0xC0) == 0x80) --length;
  }
  std::copy_n(label.begin(), length, entry.lineLabel);
  entry.lineLabel[length] = '\0';
}

// The line list up to "endlinelist:" (or the end of the file, keeping what was read). A line
// with a number is a new entry; a line with only a quoted label relabels the entry before it. A
// line with neither changes nothing, so a blank line in a list cannot wipe a label. `target`
// null: the list has no class to belong to and is passed over.
void readLineList(std::FILE* file, LineClass* target) {
  char line[kPieceSize];
  int n = 0;  // numbered entries seen; only the first 15 are kept
  while (readLinePiece(file, line, sizeof line) >= 0 && !startsWith(line, "endlinelist:")) {
    if (target == nullptr) continue;
    int wavelength = 0;
    const bool numbered = leadingNumber(line, wavelength);
    std::string_view label;
    const bool quoted = quotedLabel(line, label);
    if (numbered) {
      if (n < kMaxReferenceLines) {
        target->lines[n].wavelength = wavelength;
        storeLabel(target->lines[n], label);
      }
      ++n;
    } else if (quoted && n > 0 && n <= kMaxReferenceLines) {
      storeLabel(target->lines[n - 1], label);
    }
  }
  if (target != nullptr) target->lineCount = std::min(n, kMaxReferenceLines);
}

// The help text up to "endhelptext:" (or the end of the file), each line as read.
void readHelpText(std::FILE* file, LineClass* target) {
  char line[kPieceSize];
  int k = 0;
  while (readLinePiece(file, line, sizeof line) >= 0 && !startsWith(line, "endhelptext:")) {
    if (target == nullptr || k >= kMaxHelpLines) continue;
    std::memcpy(target->helpLines[k], line, std::strlen(line) + 1);
    ++k;
  }
  if (target != nullptr) target->helpLineCount = k;
}

// The name line: at most 29 characters, of which the last is dropped, so a short line loses its
// line feed and a long one keeps 28 characters (its rest is then read as a line of its own). A
// last line without a line feed keeps all its characters.
void readClassName(std::FILE* file, LineClass& target) {
  char name[kClassNameSize];
  const int length = readLinePiece(file, name, sizeof name);
  if (length < 0) return;
  const bool dropLast = name[length - 1] == '\n' || length == kClassNameSize - 1;
  name[dropLast ? length - 1 : length] = '\0';
  std::memcpy(target.name, name, sizeof name);
}

}  // namespace

bool readLineCatalogue(LineCatalogue& catalogue, const char* fileName, std::string* whyNot) {
  catalogue = LineCatalogue{};
  const auto refuse = [whyNot](const char* why) {
    if (whyNot != nullptr) *whyNot = why;
    return false;
  };
  if (whyNot != nullptr) whyNot->clear();
  const OwnTextFile opened = openOwnTextFile(fileName);
  FilePtr file(opened.file, &std::fclose);
  if (opened.notRegular) return refuse("is not a plain file (it is a folder, a pipe or a device)");
  if (file == nullptr) return refuse("");
  if (opened.overLimit) return refuse("is larger than a line catalogue can be (over 1 MiB)");
  // The class the sections belong to: none before the first name and after the twentieth.
  LineClass* current = nullptr;
  char line[kPieceSize];
  while (readLinePiece(file.get(), line, sizeof line) >= 0) {
    if (startsWith(line, "classname:")) {
      current = catalogue.classCount < kMaxLineClasses ? &catalogue.classes[catalogue.classCount++]
                                                       : nullptr;
      LineClass ignored{};
      readClassName(file.get(), current != nullptr ? *current : ignored);
    } else if (startsWith(line, "linelist:")) {
      readLineList(file.get(), current);
    } else if (startsWith(line, "helptext:")) {
      readHelpText(file.get(), current);
    }
  }
  if (!std::ferror(file.get())) return true;
  catalogue = LineCatalogue{};
  return refuse("could not be read to its end");
}

int loadLineCatalogue(LineCatalogue& catalogue, HWND owner, const char* fileName) {
  if (readLineCatalogue(catalogue, fileName)) return 0;
  const std::string text = std::string("Error opening line data file ") + fileName;
  MessageBoxA(owner, text.c_str(), "File error!", MB_OK);
  return -1;
}
