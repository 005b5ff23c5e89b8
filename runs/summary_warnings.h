// What a run says of rows that its summary holds otherwise than they came: the rows of an old
// summary that --skip-done leaves out (their inputs are not in the run: another input set,
// another shard), which would otherwise vanish without a word, and the inputs a merge meets twice.
#pragma once

#include <string>
#include <vector>

// The inputs named by the rows of the summary file `path` (any header; comment lines skipped),
// in file order. False when it is not a file of such rows, which is then said elsewhere or
// replaced as before.
bool readSummaryInputs(const std::string& path, std::vector<std::string>& inputs);

// The warning for the inputs of `old` that are not in `run` (sorted in byte order, as a run takes
// them), naming the summary `given`: "--skip-done leaves out 2 rows of the old summary s.tsv,
// whose inputs this run does not have (the first: a.rec)"; empty when every one is in the run.
std::string leftOutRowsWarning(const std::vector<std::string>& old,
                               const std::vector<std::string>& run, const std::string& given);

// The warning of a merge that met the inputs `repeated` in more than one summary and kept each
// once ("a.rec appears more than once in the summaries; it is kept once"); empty for none.
std::string repeatedInputsWarning(const std::vector<std::string>& repeated);
