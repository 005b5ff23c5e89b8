/*
 * Reads summary tables into rows and shard marks, and joins the rows of several summaries into one
 * sorted set. The file and text readers both go through readSummaryStream, which hands each line
 * to takeLine: the first line picks the header, and that choice fixes how many cells every later
 * row must have. A failed read puts the table back as it was, so one table can gather several
 * summaries in turn.
 */
#include "runs/summary_reader.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

#include "runs/bounded_lines.h"

namespace {

// The tab-separated cells of `line`; one for a line without a tab.
std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    // Without a further tab, `tab - start` is a huge count that substr cuts to the end of the
    // line. Empty cells are kept: "a\t\tb" gives three parts.
    parts.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return parts;
    start = tab + 1;
  }
}

// The number of columns of `header`.
std::size_t columnCount(std::string_view header) {
  return static_cast<std::size_t>(std::count(header.begin(), header.end(), '\t')) + 1;
}

// Takes line `number` of a summary into `table`, `comments` or nowhere; false with a reason.
bool takeLine(const std::string& line, std::size_t number, const SummaryFormat& format,
              SummaryTable& table, std::vector<std::string>& comments, std::string& error) {
  // Must come before any row, because the column count below is taken from the header chosen here.
  if (number == 1) {
    const auto found = std::find(format.headers.begin(), format.headers.end(), line);
    if (found != format.headers.end()) {
      table.header = static_cast<std::size_t>(found - format.headers.begin());
      return true;
    }
    error = "not a " + std::string(format.program) + " summary (its first line is not the header)";
    return false;
  }
  if (line.empty()) return true;
  // The tab test keeps a row whose input begins with '#' from being lost as a comment.
  if (line.starts_with('#') && line.find('\t') == std::string::npos) {
    comments.push_back(line);
    return true;
  }
  std::vector<std::string> parts = splitTabs(line);
  const std::size_t columns = columnCount(format.headers[table.header]);
  if (parts.size() != columns || parts.front().empty()) {
    error = "line " + std::to_string(number) + " is not a row of " + std::to_string(columns) +
            " tab-separated columns";
    return false;
  }
  TableRow row{std::move(parts.front()), {}};
  // Starts at the second part, since the first has already been moved into row.input.
  row.cells.assign(std::make_move_iterator(parts.begin() + 1),
                   std::make_move_iterator(parts.end()));
  table.rows.push_back(std::move(row));
  return true;
}

}  // namespace

std::string tableRowLine(const TableRow& row) {
  std::string line = row.input;
  for (const std::string& cell : row.cells) line += '\t' + cell;
  return line + '\n';
}

bool readSummaryStream(std::istream& in, const SummaryFormat& format, SummaryTable& table,
                       std::string& error) {
  // The table may already hold rows of earlier summaries, so a failure cuts back to this size
  // instead of clearing.
  const std::size_t rowsBefore = table.rows.size();
  const std::size_t headerBefore = table.header;
  std::vector<std::string> comments;
  std::size_t lines = 0;
  std::string reason;
  bool read = readBoundedLines(
      in, kSummaryLimits,
      [&](const std::string& line, std::size_t number) {
        lines = number;
        return takeLine(line, number, format, table, comments, reason);
      },
      reason);
  // An empty stream never reaches takeLine, so the missing header has to be caught here.
  if (read && lines == 0) {
    reason = "not a " + std::string(format.program) + " summary (it is empty)";
    read = false;
  }
  if (!read) {
    table.rows.resize(rowsBefore);
    table.header = headerBefore;
    error = reason;
    return false;
  }
  // Marks are added only after the whole text was accepted, which is why the failure path above
  // has none to undo. Comments that are not marks of this program are dropped.
  for (const std::string& comment : comments) {
    if (const std::optional<ShardMark> mark = readShardMark(comment, format.program))
      table.marks.push_back(*mark);
  }
  return true;
}

bool readSummaryText(const std::string& text, const SummaryFormat& format, SummaryTable& table,
                     std::string& error) {
  std::istringstream in(text);
  return readSummaryStream(in, format, table, error);
}

bool readSummaryFile(const std::string& path, const SummaryFormat& format, SummaryTable& table,
                     std::string& error) {
  std::ifstream file;
  if (!openSummaryFile(path, file, error)) return false;
  std::string reason;
  // The reason is kept apart so that the path can be put before it; an error from openSummaryFile
  // is passed on as it stands.
  if (readSummaryStream(file, format, table, reason)) return true;
  error = path + ": " + reason;
  return false;
}

bool mergeSummaryRows(std::vector<TableRow> rows, std::vector<TableRow>& merged,
                      std::vector<std::string>& repeated, std::string& error) {
  // Sorting brings equal inputs together, so comparing each row with the last merged one finds
  // every repeat.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TableRow& a, const TableRow& b) { return a.input < b.input; });
  merged.clear();
  repeated.clear();
  for (TableRow& row : rows) {
    if (!merged.empty() && merged.back().input == row.input) {
      // On this failure `merged` and `repeated` hold only the part joined so far. Rows a, b, b
      // with equal cells give a, b and list b once; differing cells for b stop here.
      if (merged.back().cells != row.cells) {
        error = row.input + " has different results in two summaries";
        return false;
      }
      // Listed once however often it comes, so the warning counts inputs, not copies.
      if (repeated.empty() || repeated.back() != row.input) repeated.push_back(row.input);
      continue;
    }
    merged.push_back(std::move(row));
  }
  return true;
}
