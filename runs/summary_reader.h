// The reading of a run's summary table whatever its columns: a header line of the command's own,
// rows of exactly the header's number of tab-separated cells, and comment lines (a shard's mark,
// a provenance line); and the joining of shard summaries into the rows of one run.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "runs/shard_mark.h"

struct TableRow {
  std::string input;               // the first cell: the input as the run named it
  std::vector<std::string> cells;  // the cells after `input`, as written
};

struct SummaryFormat {
  std::string_view program;               // named in refusals and in the shard marks read
  std::vector<std::string_view> headers;  // the first lines accepted, without their line end
};

struct SummaryTable {
  std::size_t header = 0;        // which of the format's headers the last text read begins with
  std::vector<TableRow> rows;    // every row read, in the order read
  std::vector<ShardMark> marks;  // the shard marks of the program found among the comments
};

// The line of `row`: its input and cells joined by tabs, with its line end.
std::string tableRowLine(const TableRow& row);

// Reads a summary of `format` from `in` line by line within kSummaryLimits, adding its rows and
// marks to `table` and setting table.header. A line starting with '#' and holding no tab is a
// comment (a row always has its tabs, also one whose input starts with '#'); a blank line is
// skipped. False with a reason in `error`, and `table` then as it was: "not a P summary (it is
// empty)", "not a P summary (its first line is not the header)", "line 3 is not a row of 20
// tab-separated columns" (also for a row without its input), or a limit met.
bool readSummaryStream(std::istream& in, const SummaryFormat& format, SummaryTable& table,
                       std::string& error);

// readSummaryStream over the text of a summary held in memory.
bool readSummaryText(const std::string& text, const SummaryFormat& format, SummaryTable& table,
                     std::string& error);

// readSummaryStream over the summary file `path`. False with "cannot read the summary P" when it
// is not a regular file that can be opened, else with "P: " and what is wrong.
bool readSummaryFile(const std::string& path, const SummaryFormat& format, SummaryTable& table,
                     std::string& error);

// Joins the rows of shard summaries, given in any order, into the rows of the single run: sorted
// by input in byte order, the order a run takes its inputs in. An input in several rows with the
// same cells counts once and is listed once in `repeated` (a summary given twice, or shards that
// overlap); with different cells it is an error ("X has different results in two summaries").
bool mergeSummaryRows(std::vector<TableRow> rows, std::vector<TableRow>& merged,
                      std::vector<std::string>& repeated, std::string& error);
