/*
 * Converts classification results between SummaryRow, with its named fields, and the tab-separated
 * text and generic TableRow forms. Two layouts exist, plain and with two type columns at the end;
 * the column order is repeated in the headers, the row writer and both converters, so all of them
 * must change together.
 */
#include "runs/summary_table.h"

#include <string_view>

namespace {

constexpr std::string_view kPlainHeader =
    "input\tbest\tbest_rms\tbest_lag\tsecond\tsecond_rms\tsecond_lag";
constexpr std::string_view kTypeColumns = "\tbest_type\tsecond_type";
constexpr std::string_view kTypedHeader =
    "input\tbest\tbest_rms\tbest_lag\tsecond\tsecond_rms\tsecond_lag\tbest_type\tsecond_type";
// Rows are written as the plain cells with the types appended, which fits the typed header only
// while this holds.
static_assert(kTypedHeader.substr(0, kPlainHeader.size()) == kPlainHeader &&
                  kTypedHeader.substr(kPlainHeader.size()) == kTypeColumns,
              "the typed header is the plain one and the type columns");

// Six result cells and two types; the typed header has nine columns, counting the input.
constexpr std::size_t kTypedCells = 8;  // cells after `input` in a table with type columns

void appendResult(std::string& line, const SummaryResult& result) {
  line += '\t' + result.name + '\t' + result.value + '\t' + result.lag;
}

}  // namespace

// data() ends in a null here only because the view spans a whole string literal.
const char* const kSummaryHeader = kPlainHeader.data();
// The order matters: parseSummary takes header index 1 to mean the typed table.
const SummaryFormat kClassifySummaryFormat{"korva-classify", {kPlainHeader, kTypedHeader}};

std::string summaryHeaderLine(bool withTypes) {
  return std::string(withTypes ? kTypedHeader : kPlainHeader) + '\n';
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

// Needs at least six cells, else at() throws; a row read under either header has six or eight.
SummaryRow summaryRowOf(const TableRow& cells) {
  const std::vector<std::string>& c = cells.cells;
  const bool typed = c.size() == kTypedCells;
  return {cells.input,
          {c.at(0), c.at(1), c.at(2)},
          {c.at(3), c.at(4), c.at(5)},
          typed ? c[6] : "",
          typed ? c[7] : ""};
}

TableRow tableRowOf(const SummaryRow& row, bool withTypes) {
  TableRow cells{row.input,
                 {row.best.name, row.best.value, row.best.lag, row.second.name, row.second.value,
                  row.second.lag}};
  if (withTypes) {
    cells.cells.push_back(row.bestType);
    cells.cells.push_back(row.secondType);
  }
  return cells;
}

bool parseSummary(const std::string& text, std::vector<SummaryRow>& rows, bool& withTypes,
                  std::string& error) {
  SummaryTable table;
  if (!readSummaryText(text, kClassifySummaryFormat, table, error)) return false;
  withTypes = table.header == 1;
  // Rows are appended, so what the caller already had in `rows` stays; a failed read returns
  // before touching it.
  for (const TableRow& cells : table.rows) rows.push_back(summaryRowOf(cells));
  return true;
}
