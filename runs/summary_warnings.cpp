/*
 * Gathers inputs from an old summary and words the warnings about them. readSummaryInputs takes
 * the first column of the rows, leftOutRowsWarning compares such a list with the run's inputs, and
 * repeatedInputsWarning phrases the list it is handed. An empty string means there is nothing to
 * warn of.
 */
#include "runs/summary_warnings.h"

#include <algorithm>
#include <fstream>

#include "runs/bounded_lines.h"

bool readSummaryInputs(const std::string& path, std::vector<std::string>& inputs) {
  std::ifstream file;
  std::string error;
  if (!openSummaryFile(path, file, error)) return false;
  return readBoundedLines(
      file, kSummaryLimits,
      [&](const std::string& line, std::size_t number) {
        const std::size_t tab = line.find('\t');
        // A later line without a tab adds nothing and does not fail the reading; the first line
        // must have one.
        if (number > 1 && tab != std::string::npos) inputs.push_back(line.substr(0, tab));
        return number > 1 || tab != std::string::npos;  // a header has columns
      },
      error);
}

std::string leftOutRowsWarning(const std::vector<std::string>& old,
                               const std::vector<std::string>& run, const std::string& given) {
  std::size_t count = 0;
  const std::string* first = nullptr;
  for (const std::string& input : old) {
    // The search needs `run` sorted. With old a, b, c and run b, the count is 2 and a is the
    // first; an input twice in `old` counts twice.
    if (std::binary_search(run.begin(), run.end(), input)) continue;
    if (first == nullptr) first = &input;
    ++count;
  }
  if (count == 0) return {};
  return "--skip-done leaves out " + std::to_string(count) +
         (count == 1 ? " row" : " rows") + " of the old summary " + given + ", whose " +
         (count == 1 ? "input" : "inputs") + " this run does not have (" +
         (count == 1 ? "" : "the first: ") + *first + ")";
}

std::string repeatedInputsWarning(const std::vector<std::string>& repeated) {
  if (repeated.empty()) return {};
  // Kept once, but said: a summary given twice may stand where a forgotten shard belongs.
  if (repeated.size() == 1) {
    return repeated.front() + " appears more than once in the summaries; it is kept once";
  }
  return std::to_string(repeated.size()) +
         " inputs appear more than once in the summaries, each kept once (the first: " +
         repeated.front() + ")";
}
