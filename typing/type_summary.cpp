/*
 * Carries typing results to and from a tab-separated table. typeRowOf turns a result into text
 * cells, formatTypeSummary writes the rows under the header, parseTypeSummary reads such text
 * back, and mergeTypeRows joins rows from several tables. After typeRowOf the values stay text, so
 * rows read back are written again unchanged and are compared as strings.
 */
#include "typing/type_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

// The parser wants this line exactly, and its names must keep the order of the cells in typeRowOf.
const char* const kTypeSummaryHeader =
    "input\ttype\tteff\tlogg\tfeh\trv_kms\tquality\tnearest\tnearest_type\tfwhm_A\tdistance";

namespace {

constexpr std::size_t kCells = 10;  // columns after `input`

// A number as the summary writes it; empty when it is unknown (NaN).
std::string number(const char* format, double value) {
  // Infinite values come out empty as well as NaN.
  if (!std::isfinite(value)) return {};
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

TypeRow typeRowOf(const std::string& input, const TypingResult& result,
                  const ReferenceLibrary& library) {
  // An input that was not typed keeps its ten empty cells, so its line still splits into eleven
  // columns.
  TypeRow row{input, std::vector<std::string>(kCells)};
  if (!result.typed) return row;
  const ReferenceStar& nearest = library.stars[result.nearest.front().star];
  row.cells = {result.type,
               number("%.0f", result.teffK),
               number("%.2f", result.logg),
               number("%.2f", result.feh),
               number("%.1f", result.rvKms),
               number("%.2f", result.quality),
               nearest.file,
               nearest.type,
               number("%.1f", result.fwhmAngstrom),
               number("%.5f", result.nearest.front().distance)};
  return row;
}

std::string formatTypeSummary(const std::vector<TypeRow>& rows) {
  std::string text = std::string(kTypeSummaryHeader) + '\n';
  for (const TypeRow& row : rows) {
    text += row.input;
    for (const std::string& cell : row.cells) text += '\t' + cell;
    text += '\n';
  }
  return text;
}

// Rows are added to what `rows` already holds, and those read before a bad line stay there on
// failure.
bool parseTypeSummary(const std::string& text, std::vector<TypeRow>& rows, std::string& error) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kTypeSummaryHeader) {
    error = "not a korva-type summary (its first line is not the header)";
    return false;
  }
  int number = 1;
  while (std::getline(in, line)) {
    // Blank lines are counted too, so the number in the error is the line's place in the text.
    ++number;
    if (line.empty()) continue;
    TypeRow row;
    std::size_t start = 0, tab;
    std::vector<std::string> fields;
    while ((tab = line.find('\t', start)) != std::string::npos) {
      fields.push_back(line.substr(start, tab - start));
      start = tab + 1;
    }
    // What follows the last tab is a field even when empty: a name and ten tabs give eleven
    // fields.
    fields.push_back(line.substr(start));
    if (fields.size() != kCells + 1) {
      error = "line " + std::to_string(number) + " does not have " + std::to_string(kCells + 1) +
              " columns";
      return false;
    }
    row.input = fields.front();
    row.cells.assign(fields.begin() + 1, fields.end());
    rows.push_back(std::move(row));
  }
  return true;
}

bool mergeTypeRows(std::vector<TypeRow> rows, std::vector<TypeRow>& merged,
                   std::vector<std::string>& repeated, std::string& error) {
  // Sorting brings the rows of one input together, so comparing with the last merged row is enough
  // to find repeats.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TypeRow& a, const TypeRow& b) { return a.input < b.input; });
  merged.clear();
  for (TypeRow& row : rows) {
    if (!merged.empty() && merged.back().input == row.input) {
      // The cells must match as text, so an untyped row against a typed one for the same input
      // fails the merge.
      if (merged.back().cells != row.cells) {
        error = row.input + " has different results in two summaries";
        return false;
      }
      // One entry per extra copy: an input found three times is listed twice.
      repeated.push_back(row.input);
      continue;
    }
    merged.push_back(std::move(row));
  }
  return true;
}
