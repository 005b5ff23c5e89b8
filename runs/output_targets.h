// The files a run writes, checked against the files it reads before any work: a summary or a
// report must never replace an input, a standards list or a standard of the same run.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "runs/run_options.h"
#include "runs/run_plan.h"

// True when neither the summary run.summary (a link there followed, as its writer follows it)
// nor any report (its name itself: the reports' writer follows no link) is one of the files
// `inputs`, the lists of `lists` or their standards in plan.standardsDir. Else false with the
// first such file named in `error`. Looks on run.jobs threads.
bool outputsSpareInputs(const RunOptions& run, const PlanOptions& plan,
                        const std::vector<PlannedInput>& inputs,
                        const std::map<std::string, std::vector<std::string>>& lists,
                        std::string& error);

// A file a run reads, and how a message names it ("the input star.txt").
struct ReadFile {
  std::string path;  // as the run opens it
  std::string what;  // its name in a message
};

// True when the file `target` would write (a link there followed, as a writer that replaces a
// file follows it) is none of the files `read`, under whatever name. Else false with
// "<targetText> would replace WHAT; nothing was written" in `error`.
bool targetSparesFiles(const std::string& target, const std::string& targetText,
                       const std::vector<ReadFile>& read, std::string& error);

// True when `summary` ("-" for standard output always is), a link there followed, is none of the
// files `read`, under whatever name. Else false with "the summary S would replace WHAT; nothing
// was written" in `error`.
bool summarySparesFiles(const std::string& summary, const std::vector<ReadFile>& read,
                        std::string& error);

// For --merge: true when `summary` is not one of the summaries `merged`; else false with a
// reason in `error` ("the summary a.tsv would replace a.tsv, one of the summaries merged").
bool summarySparesInputs(const std::string& summary, const std::vector<std::string>& merged,
                         std::string& error);
