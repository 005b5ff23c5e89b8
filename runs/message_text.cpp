/*
 * Shapes text so that a message stays on one line. Bytes from 0x80 up pass unchanged, so UTF-8
 * names stay readable.
 */
#include "runs/message_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

std::string clauseOf(std::string sentence) {
  if (!sentence.empty()) sentence[0] = static_cast<char>(std::tolower(sentence[0]));
  if (!sentence.empty() && sentence.back() == '.') sentence.pop_back();
  return sentence;
}

std::string printableName(std::string_view name) {
  std::string shown;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\t') {
      shown += "\\t";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (c == '\\') {
      // Doubled so that a real tab and a backslash followed by "t" look different.
      shown += "\\\\";
    } else if (byte < 0x20 || byte == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown;
}

bool breaksSummaryRow(std::string_view name) {
  return name.find_first_of("\t\n\r") != std::string_view::npos;
}

// A path with a backslash but no control byte stays as it is; once it holds a control byte, its
// backslashes are doubled too.
std::string messageName(const std::string& path) {
  const bool control = std::any_of(path.begin(), path.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
  return control ? printableName(path) : path;
}
