// The files a run writes, checked against the files it reads before any work: a summary or a
// report must never replace an input, a standards list or a standard of the same run.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "batch/run_plan.h"

// True when neither the summary (a link there followed, as its writer follows it) nor any
// report (its name itself: the reports' writer follows no link) is one of the files `inputs`,
// the lists of `lists` or their standards in options.standardsDir. Else false with the first
// such file named in `error`.
bool outputsSpareInputs(const BatchOptions& options, const std::vector<PlannedInput>& inputs,
                        const std::map<std::string, std::vector<std::string>>& lists,
                        std::string& error);

// For --merge: true when the summary is not one of the summaries merged; else false with a
// reason in `error`.
bool summarySparesInputs(const BatchOptions& options, std::string& error);
