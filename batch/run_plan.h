// The plan of a run: every input with its standards list and its report, each report its own,
// and the folders the run writes into proven writable.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "batch/batch_options.h"

// An input's file name, the report's first line and its name's source, is fileNameOf(path).
struct PlannedInput {
  std::string path;        // as given, in its normal form
  std::string reportPath;  // in the output folder
  const std::string* listPath;
  const std::vector<std::string>* standards;  // the list's names, in list order
};

// The inputs of the whole run, each with its list and report, in their stable order; every list
// read once. Returns false with a reason when the run cannot start.
bool planInputs(const BatchOptions& options, std::map<std::string, std::vector<std::string>>& lists,
                std::vector<PlannedInput>& planned, std::string& error);

// The folder of the summary file `summary` (not "-"): "." for a bare name.
std::string summaryFolder(const std::string& summary);

// True when `folder` (made when missing) takes new files, proven by making one; else false with
// "the output folder F cannot be made" or "... cannot be written" in `error`.
bool outputFolderWritable(const std::string& folder, std::string& error);
