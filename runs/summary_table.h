// The summary of a batch run: one tab-separated row per classified input, in input order, and the
// joining of the summaries of shards into the table one run over all inputs gives.
#pragma once

#include <string>
#include <vector>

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

// The first line of every summary, and what follows it in a table with type columns.
extern const char* const kSummaryHeader;
extern const char* const kTypeColumnsHeader;

// The header line of a table, with its line end.
std::string summaryHeaderLine(bool withTypes);

// The line of `row`, with its line end.
std::string summaryRowLine(const SummaryRow& row, bool withTypes);

// The whole table: the header line and one line per row, each ended by '\n'; with `withTypes`
// the columns best_type and second_type follow the others.
std::string formatSummary(const std::vector<SummaryRow>& rows, bool withTypes = false);

// Reads a summary written by formatSummary; `withTypes` tells whether it has the type columns.
// Returns false with a reason in `error` when the text is not such a table. Comment lines
// (starting with '#', without a tab) are not rows.
bool parseSummary(const std::string& text, std::vector<SummaryRow>& rows, bool& withTypes,
                  std::string& error);

// Reads line `number` (from 1, the header) of a summary, without its line end: a row is added to
// `rows`, a comment line (starting with '#', and without the tabs of a row) to `comments`. The
// header sets `withTypes`, which later lines are read by. False with a reason in `error` for a
// line that is neither (or a first line that is not the header).
bool parseSummaryLine(const std::string& line, std::size_t number, std::vector<SummaryRow>& rows,
                      std::vector<std::string>& comments, bool& withTypes, std::string& error);

// Joins the rows of shard summaries, given in any order, into the rows of the single run: sorted
// by input in byte order, the order a run takes its inputs in. An input in two rows with the
// same results counts once and is listed in `repeated` (a shard given twice, or shards that
// overlap); with different results it is an error (false, reason in `error`).
bool mergeSummaryRows(std::vector<SummaryRow> rows, std::vector<SummaryRow>& merged,
                      std::vector<std::string>& repeated, std::string& error);
