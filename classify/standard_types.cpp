/*
 * Loads the table of published types and answers lookups by file name. readStandardTypes looks for
 * the table in the folder, reads it whole and hands the text to parseStandardTypes, which walks it
 * through nextLine with one shared offset. The rows land in the `typeOf` map that typeOfStandard
 * searches afterwards. A folder without a table is no error: the map stays empty, so a lookup
 * gives an empty type.
 */
#include "classify/standard_types.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "classify/paths.h"
#include "classify/whole_file.h"

namespace {

constexpr std::string_view kHeader = "file\ttype";

// The next line of `text` from `at` without its line end (a '\r' before it too); `at` moves
// past it.
std::string_view nextLine(std::string_view text, std::size_t& at) {
  // Without a further '\n' the line runs to the end of the text and `at` becomes size + 1, which
  // ends the callers' `at < text.size()` loops.
  const std::size_t end = std::min(text.find('\n', at), text.size());
  std::string_view line = text.substr(at, end - at);
  at = end + 1;
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

}  // namespace

bool parseStandardTypes(std::string_view text, std::map<std::string, std::string>& typeOf,
                        std::string& error) {
  std::size_t at = 0;
  std::string_view first = nextLine(text, at);
  int number = 1;
  // Comment lines may stand above the header: korva-make-reference marks its tables so.
  while (first.starts_with('#') && at < text.size()) {
    first = nextLine(text, at);
    ++number;
  }
  if (first != kHeader) {
    error = "its first line is not the header \"file<TAB>type\"";
    return false;
  }
  for (++number; at < text.size(); ++number) {
    const std::string_view line = nextLine(text, at);
    if (line.empty()) continue;
    const std::size_t tab = line.find('\t');
    const std::string_view file = line.substr(0, tab);
    const std::string_view type = tab == std::string_view::npos ? "" : line.substr(tab + 1);
    if (file.empty() || type.empty() || type.find('\t') != std::string_view::npos) {
      error =
          "line " + std::to_string(number) + " is not a file name and a type separated by one tab";
      return false;
    }
    // emplace leaves an existing entry alone, so the first type stays; rows stored before a
    // refused line also remain in `typeOf`.
    if (!typeOf.emplace(file, type).second) {
      error = "line " + std::to_string(number) + " names " + std::string(file) + " again";
      return false;
    }
  }
  return true;
}

bool readStandardTypes(std::string_view standardsDirectory, StandardTypes& types,
                       std::string& error) {
  types = {};
  types.path = joinPath(standardsDirectory, kStandardTypesFileName);
  std::error_code ignored;
  if (!std::filesystem::exists(types.path, ignored)) return true;
  types.present = true;
  std::string text;
  if (!readWholeFile(types.path, text)) {
    error = "it cannot be read";
    return false;
  }
  return parseStandardTypes(text, types.typeOf, error);
}

std::string typeOfStandard(const StandardTypes& types, std::string_view name) {
  const auto found = types.typeOf.find(std::string(name));
  return found == types.typeOf.end() ? std::string() : found->second;
}
