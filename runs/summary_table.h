// The summary of a batch run: one tab-separated row per classified input, in input order, its
// headers and the results its cells hold.
#pragma once

#include <string>
#include <vector>

#include "runs/summary_reader.h"

// A standard as a result: its name as listed, its difference as the report writes it ("%f") and
// its lag. An empty name stands for no result (its value and lag are then empty too).
struct SummaryResult {
  std::string name;
  std::string value;
  std::string lag;
};

struct SummaryRow {
  std::string input;  // the program spectrum as given
  SummaryResult best;
  SummaryResult second;
  std::string bestType = {};    // the published types of the two, in a table with type columns
  std::string secondType = {};  // (empty when the types table has none for the standard)
};

// The first line of every summary (a table with type columns goes on after it).
extern const char* const kSummaryHeader;

// The header line of a table, with its line end.
std::string summaryHeaderLine(bool withTypes);

// The line of `row`, with its line end.
std::string summaryRowLine(const SummaryRow& row, bool withTypes);

// The whole table: the header line and one line per row, each ended by '\n'; with `withTypes`
// the columns best_type and second_type follow the others.
std::string formatSummary(const std::vector<SummaryRow>& rows, bool withTypes = false);

// The reading of a summary of korva-classify: its two headers, without and with the type columns
// (table.header 0 and 1).
extern const SummaryFormat kClassifySummaryFormat;

// The row `cells` (read by the format above) holds; its types are read when it has their cells.
SummaryRow summaryRowOf(const TableRow& cells);

// The cells of `row`, the types' included with `withTypes`.
TableRow tableRowOf(const SummaryRow& row, bool withTypes);

// Reads a summary written by formatSummary; `withTypes` tells whether it has the type columns.
// Returns false with a reason in `error` when the text is not such a table, as readSummaryText
// says it.
bool parseSummary(const std::string& text, std::vector<SummaryRow>& rows, bool& withTypes,
                  std::string& error);
