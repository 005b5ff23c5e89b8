// A whole korva-classify run: its command line read, the inputs classified or the summaries of
// shards merged, and its exit status.
#include "batch/batch_run.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <atomic>
#include <cstddef>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "batch/bounded_lines.h"
#include "batch/durable_files.h"
#include "batch/input_outcome.h"
#include "batch/input_set.h"
#include "batch/summary_warnings.h"
#include "batch/message_text.h"
#include "batch/messages.h"
#include "batch/output_targets.h"
#include "batch/row_journal.h"
#include "batch/run_plan.h"
#include "batch/shard_mark.h"
#include "batch/standard_library.h"
#include "batch/summary_output.h"
#include "batch/summary_table.h"
#include "batch/summary_target.h"
#include "batch/used_standards.h"
#include "batch/worker_pool.h"
#include "classify/standard_types.h"
#include "workspace/file_replace.h"

namespace {

constexpr int kUsageExit = 2;
constexpr const char* kProgram = "korva-classify";

int usageError(const std::string& reason) {
  std::cerr << kProgram << ": " << reason << "\nTry '" << kProgram << " --help'.\n";
  return kUsageExit;
}

int runError(const std::string& reason) {
  std::cerr << kProgram << ": " << reason << '\n';
  return kUsageExit;
}

// Reads the summary `path` into `rows`, its shard mark (if any) into `marks`. False with a
// reason in `error`.
bool readSummaryFile(const std::string& path, std::vector<SummaryRow>& rows,
                     std::vector<ShardMark>& marks, bool& withTypes, std::string& error) {
  std::ifstream file;
  if (!openSummaryFile(path, file, error)) return false;
  std::vector<std::string> comments;
  std::string reason;
  std::size_t lines = 0;
  const bool read = readBoundedLines(
      file, kSummaryLimits,
      [&](const std::string& line, std::size_t number) {
        lines = number;
        return parseSummaryLine(line, number, rows, comments, withTypes, reason);
      },
      reason);
  if (read && lines == 0) {
    reason = "not a korva-classify summary (it is empty)";
  } else if (read) {
    for (const std::string& comment : comments) {
      if (const std::optional<ShardMark> mark = readShardMark(comment)) marks.push_back(*mark);
    }
    return true;
  }
  error = path + ": " + reason;
  return false;
}

int runMerge(const BatchOptions& options) {
  std::string error, summaryPath;
  if (!summarySparesInputs(options.summary, options.inputs, error)) return runError(error);
  RowJournal journal;
  if (!openRunSummary(options.summary, 0, summaryPath, journal, error)) return runError(error);
  std::vector<SummaryRow> rows;
  std::vector<ShardMark> marks;
  bool withTypes = false;
  for (const std::string& path : options.inputs) {
    bool typed = false;
    if (!readSummaryFile(path, rows, marks, typed, error)) return runError(error);
    if (path != options.inputs.front() && typed != withTypes) {
      return runError(path + " and " + options.inputs.front() +
                      " differ in their type columns (one was made with --with-types)");
    }
    withTypes = typed;
  }
  if (const std::string missing = missingShardsMessage(marks); !missing.empty()) {
    return runError(missing);
  }
  std::vector<SummaryRow> merged;
  std::vector<std::string> repeated;
  if (!mergeSummaryRows(std::move(rows), merged, repeated, error)) return runError(error);
  if (const std::string twice = repeatedInputsWarning(repeated); !twice.empty()) {
    std::cerr << kProgram << ": warning: " << twice << '\n';
  }
  std::string why;
  if (!writeSummaryOutput(summaryPath, formatSummary(merged, withTypes), &why)) {
    return runError("cannot write the summary " + options.summary + ": " + why);
  }
  return 0;
}

}  // namespace

std::string threadShortfall(int running, int threads, std::size_t tasks) {
  const std::size_t wanted = std::min<std::size_t>(static_cast<std::size_t>(threads), tasks);
  if (static_cast<std::size_t>(running) >= wanted) return {};
  return "only " + std::to_string(running) + " of " + std::to_string(wanted) +
         " threads could be made; the run went on with " + std::to_string(running);
}

// With --skip-done and --reports none, the rows taken as done, by input: those of the old summary
// `path` and those a killed run on it kept in `journal`. False with a reason in `error` when a
// file is there that is not a summary, which the run would otherwise replace.
bool summaryRowsDone(const BatchOptions& options, const std::string& path,
                     const RowJournal& journal, Messages& messages,
                     std::map<std::string, SummaryRow>& done, std::string& error) {
  if (!options.skipDone || options.reports != ReportLayout::None) return true;
  std::vector<SummaryRow> rows;
  std::vector<ShardMark> marks;
  bool typed = false;
  std::error_code code;
  if (std::filesystem::exists(path, code) && !readSummaryFile(path, rows, marks, typed, error)) {
    return false;
  }
  if (const std::string left = journal.leftText(); !left.empty()) {
    std::string reason;
    if (!parseSummary(left, rows, typed, reason)) {
      messages.warn("the rows a killed run kept in " + journal.path() + " cannot be read back (" +
                    reason + "); their inputs are classified again");
    }
  }
  for (SummaryRow& row : rows) done[row.input] = std::move(row);
  return true;
}

// The warning of --skip-done for rows of the old summary `path` that this run's `inputs` leave
// out; empty when there is none or no such summary.
std::string leftOutByThisRun(const BatchOptions& options, const std::string& path,
                             const std::vector<PlannedInput>& inputs) {
  std::vector<std::string> old, run;
  if (!options.skipDone || options.summary == "-" || !readSummaryInputs(path, old)) return {};
  for (const PlannedInput& input : inputs) run.push_back(input.path);
  return leftOutRowsWarning(old, run, options.summary);
}

int runBatchCommand(int argc, const char* const* argv) {
  BatchOptions options;
  std::string error;
  if (!parseBatchOptions(argc, argv, options, error)) return usageError(error);
  if (options.help) {
    std::cout << batchUsage();
    return 0;
  }
  if (options.version) {
    std::cout << versionText(kProgram);
    return 0;
  }
  if (options.merge) return runMerge(options);

  std::map<std::string, std::vector<std::string>> lists;
  std::vector<PlannedInput> planned;
  if (!planInputs(options, lists, planned, error)) return runError(error);
  const std::size_t plannedCount = planned.size();
  const InputRange shard = shardRange(plannedCount, options.shardIndex, options.shardCount);
  // This part's inputs, cut out in place rather than copied.
  planned.erase(planned.begin() + static_cast<std::ptrdiff_t>(shard.last), planned.end());
  planned.erase(planned.begin(), planned.begin() + static_cast<std::ptrdiff_t>(shard.first));
  const std::vector<PlannedInput>& mine = planned;
  if (!outputsSpareInputs(options, mine, lists, error)) return runError(error);
  std::string summaryPath;
  RowJournal journal;
  if (!openRunSummary(options.summary, mine.size(), summaryPath, journal, error)) {
    return runError(error);
  }
  const int threads = runThreads(options.jobs);
  Messages messages(kProgram, "classified", isatty(STDERR_FILENO) == 1);
  StandardLibrary library;
  bool standardsUsable = false;
  if (!prepareUsedStandards(mine, options, threads, messages, library, standardsUsable)) {
    return kUsageExit;
  }
  const std::vector<std::string> reportFolderList = reportFolders(options, mine);
  for (const std::string& folder : reportFolderList) {
    if (!outputFolderWritable(folder, error)) return runError(error);
  }
  // What a killed run left half-written goes; a temporary of a run still at work stays.
  for (const std::string& folder : reportFolderList) removeDeadTemporaries(folder.c_str());
  if (options.summary != "-") removeDeadTemporaries(summaryFolder(summaryPath).c_str());
  StandardTypes types;
  if (options.withTypes) {
    if (!readStandardTypes(options.standardsDir, types, error)) {
      return runError("the types table " + types.path + " cannot be used: " + error);
    }
    if (!types.present) {
      messages.warn("there is no types table " + types.path + "; the type columns stay empty");
    }
  }
  if (const std::string leftOut = leftOutByThisRun(options, summaryPath, mine); !leftOut.empty()) {
    messages.warn(leftOut);
  }
  std::map<std::string, SummaryRow> rowsDone;
  if (!summaryRowsDone(options, summaryPath, journal, messages, rowsDone, error)) {
    return runError(error);
  }
  if (!journal.start(summaryHeaderLine(options.withTypes))) {
    return runError("cannot write the summary " + options.summary + ": its rows cannot be kept");
  }

  // Each input's row goes to the journal as it comes; a failure is said at once and then
  // forgotten.
  std::atomic<std::size_t> done{0};
  std::atomic<std::size_t> failed{0};
  std::vector<char> written(mine.size(), 0);  // by input: its report was written by this run
  const auto classifyOne = [&](std::size_t i) {
    const std::string& path = mine[i].path;
    if (const auto kept = rowsDone.find(path); kept != rowsDone.end()) {
      SummaryRow row = kept->second;
      row.bestType = typeOfStandard(types, row.best.name);
      row.secondType = typeOfStandard(types, row.second.name);
      journal.add(i, summaryRowLine(row, options.withTypes));
      ++done;
      return;
    }
    Outcome outcome = runInput(mine[i], library, options.skipDone);
    written[i] = outcome.reportWritten ? 1 : 0;
    if (!outcome.layoutNote.empty()) messages.warn(messageName(path) + ": " + outcome.layoutNote);
    if (outcome.classified) {
      outcome.row.bestType = typeOfStandard(types, outcome.row.best.name);
      outcome.row.secondType = typeOfStandard(types, outcome.row.second.name);
      journal.add(i, summaryRowLine(outcome.row, options.withTypes));
    } else {
      messages.say(messageName(path) + ": " + outcome.failure + listHint(path));
      ++failed;
    }
    ++done;
  };
  const int running = runOnPool(mine.size(), threads, classifyOne,
                                [&] { messages.progress(done, mine.size(), failed); });
  if (const std::string fewer = threadShortfall(running, threads, mine.size()); !fewer.empty()) {
    messages.say(fewer);
  }
  messages.endProgress(mine.size(), failed);

  // The reports are written without a flush each; this run's reports and their folder are put on
  // disk at the end, on every thread, before the summary says they are done. The file system's
  // other files are not this run's to wait for.
  std::atomic<int> firstSyncError{0};
  runOnPool(mine.size(), threads, [&](std::size_t i) {
    int none = 0;
    if (const int error = written[i] ? syncFileData(mine[i].reportPath) : 0; error != 0) {
      firstSyncError.compare_exchange_strong(none, error);
    }
  });
  int syncError = firstSyncError.load();
  for (const std::string& folder : reportFolderList) {
    if (syncError == 0) syncError = syncFolderEntries(folder);
  }
  // The subfolders' own names.
  if (syncError == 0 && options.reports == ReportLayout::Spread) {
    syncError = syncFolderEntries(options.outDir);
  }
  const bool durable = syncError == 0;
  if (!durable) {
    messages.say("the reports in " + options.outDir +
                 " may not be on disk: " + std::strerror(syncError));
  }

  // A shard says which part it is, for the merge to see that none is missing.
  const std::string trailer =
      options.shardCount > 1
          ? shardMarkLine({options.shardIndex, options.shardCount, plannedCount})
          : std::string();
  if (!writeRunSummary(options.summary, summaryPath, journal, trailer, error)) {
    messages.say(error);
    return 1;
  }
  return standardsUsable && durable && failed == 0 ? 0 : 1;
}
