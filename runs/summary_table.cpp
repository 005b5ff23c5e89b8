#include "runs/summary_table.h"

#include <algorithm>
#include <sstream>
#include <tuple>

const char* const kSummaryHeader =
    "input\tbest\tbest_rms\tbest_lag\tsecond\tsecond_rms\tsecond_lag";
const char* const kTypeColumnsHeader = "\tbest_type\tsecond_type";

namespace {

constexpr std::size_t kColumnCount = 7;
constexpr std::size_t kTypeColumnCount = 2;

void appendResult(std::string& line, const SummaryResult& result) {
  line += '\t' + result.name + '\t' + result.value + '\t' + result.lag;
}

auto fields(const SummaryRow& row) {
  return std::tie(row.input, row.best.name, row.best.value, row.best.lag, row.second.name,
                  row.second.value, row.second.lag, row.bestType, row.secondType);
}

std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    parts.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return parts;
    start = tab + 1;
  }
}

}  // namespace

std::string summaryHeaderLine(bool withTypes) {
  return std::string(kSummaryHeader) + (withTypes ? kTypeColumnsHeader : "") + '\n';
}

std::string summaryRowLine(const SummaryRow& row, bool withTypes) {
  std::string line = row.input;
  appendResult(line, row.best);
  appendResult(line, row.second);
  if (withTypes) line += '\t' + row.bestType + '\t' + row.secondType;
  return line + '\n';
}

std::string formatSummary(const std::vector<SummaryRow>& rows, bool withTypes) {
  std::string text = summaryHeaderLine(withTypes);
  for (const SummaryRow& row : rows) text += summaryRowLine(row, withTypes);
  return text;
}

bool parseSummaryLine(const std::string& line, std::size_t number, std::vector<SummaryRow>& rows,
                      std::vector<std::string>& comments, bool& withTypes, std::string& error) {
  if (number == 1) {
    const std::string typedHeader = std::string(kSummaryHeader) + kTypeColumnsHeader;
    withTypes = line == typedHeader;
    if (line == kSummaryHeader || withTypes) return true;
    error = "not a korva-classify summary (its first line is not the table's header)";
    return false;
  }
  // A row always has its tabs, also one for an input whose name starts with '#'.
  if (line.starts_with('#') && line.find('\t') == std::string::npos) {
    comments.push_back(line);
    return true;
  }
  const std::vector<std::string> parts = splitTabs(line);
  const std::size_t columns = kColumnCount + (withTypes ? kTypeColumnCount : 0);
  if (parts.size() != columns || parts[0].empty()) {
    error = "line " + std::to_string(number) + " is not a row of " + std::to_string(columns) +
            " tab-separated columns";
    return false;
  }
  rows.push_back({parts[0],
                  {parts[1], parts[2], parts[3]},
                  {parts[4], parts[5], parts[6]},
                  withTypes ? parts[7] : "",
                  withTypes ? parts[8] : ""});
  return true;
}

bool parseSummary(const std::string& text, std::vector<SummaryRow>& rows, bool& withTypes,
                  std::string& error) {
  std::istringstream lines(text);
  std::string line;
  std::vector<std::string> comments;
  std::size_t number = 1;
  if (!std::getline(lines, line)) line.clear();
  do {
    if (!parseSummaryLine(line, number++, rows, comments, withTypes, error)) return false;
  } while (std::getline(lines, line));
  return true;
}

bool mergeSummaryRows(std::vector<SummaryRow> rows, std::vector<SummaryRow>& merged,
                      std::vector<std::string>& repeated, std::string& error) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const SummaryRow& a, const SummaryRow& b) { return a.input < b.input; });
  merged.clear();
  repeated.clear();
  for (SummaryRow& row : rows) {
    if (!merged.empty() && merged.back().input == row.input) {
      if (fields(merged.back()) != fields(row)) {
        error = "the shards disagree on " + row.input;
        return false;
      }
      if (repeated.empty() || repeated.back() != row.input) repeated.push_back(row.input);
      continue;
    }
    merged.push_back(std::move(row));
  }
  return true;
}
