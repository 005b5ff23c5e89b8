// A whole korva-classify run: its command line read, the inputs classified or the summaries of
// shards merged, and its exit status.
#include "batch/batch_run.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <atomic>
#include <cstddef>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "runs/command_line.h"
#include "runs/durable_files.h"
#include "batch/input_outcome.h"
#include "runs/input_runs.h"
#include "runs/input_messages.h"
#include "runs/input_set.h"
#include "runs/summary_warnings.h"
#include "runs/messages.h"
#include "runs/output_targets.h"
#include "runs/row_journal.h"
#include "runs/run_plan.h"
#include "runs/shard_mark.h"
#include "batch/standard_library.h"
#include "runs/summary_output.h"
#include "runs/summary_reader.h"
#include "runs/summary_table.h"
#include "runs/summary_target.h"
#include "batch/used_standards.h"
#include "runs/worker_pool.h"
#include "classify/standard_types.h"
#include "workspace/file_replace.h"

namespace {

constexpr int kUsageExit = 2;
constexpr const char* kProgram = "korva-classify";

int usageError(const std::string& reason) {
  std::cerr << kProgram << ": " << reason << "\nTry '" << kProgram << " --help'.\n";
  return kUsageExit;
}

// Says why the run cannot start or go on; its exit status.
int runError(Messages& messages, const std::string& reason) {
  messages.sayAtStart(reason);
  return kUsageExit;
}

// Merges the shard summaries of --merge into one; its exit status. The text written goes into
// `summary`.
int runMerge(const BatchOptions& options, Messages& messages, std::optional<std::string>& summary) {
  std::string error, summaryPath;
  if (!summarySparesInputs(options.summary, options.inputs, error))
    return runError(messages, error);
  RowJournal journal;
  if (!openRunSummary(options.summary, 0, summaryPath, journal, error))
    return runError(messages, error);
  SummaryTable table;
  std::size_t header = 0;
  for (const std::string& path : options.inputs) {
    if (!readSummaryFile(path, kClassifySummaryFormat, table, error))
      return runError(messages, error);
    if (path != options.inputs.front() && table.header != header) {
      return runError(messages,
                      path + " and " + options.inputs.front() +
                          " differ in their type columns (one was made with --with-types)");
    }
    header = table.header;
  }
  if (const std::string missing = missingShardsMessage(table.marks); !missing.empty()) {
    return runError(messages, missing);
  }
  std::vector<TableRow> merged;
  std::vector<std::string> repeated;
  if (!mergeSummaryRows(std::move(table.rows), merged, repeated, error))
    return runError(messages, error);
  if (const std::string twice = repeatedInputsWarning(repeated); !twice.empty()) {
    messages.warnAtStart(twice);
  }
  std::string why, text = summaryHeaderLine(header == 1);
  for (const TableRow& row : merged) text += tableRowLine(row);
  if (!writeSummaryOutput(summaryPath, text, &why)) {
    return runError(messages, "cannot write the summary " + options.summary + ": " + why);
  }
  summary = std::move(text);
  return 0;
}

// With --skip-done and --reports none, the rows taken as done, by input: those of the old summary
// `path` and those a killed run on it kept in `journal`. False with a reason in `error` when a
// file is there that is not a summary, which the run would otherwise replace.
bool summaryRowsDone(const BatchOptions& options, const std::string& path,
                     const RowJournal& journal, Messages& messages,
                     std::map<std::string, SummaryRow>& done, std::string& error) {
  if (!options.skipDone || options.reports != ReportLayout::None) return true;
  SummaryTable table;
  std::error_code code;
  if (std::filesystem::exists(path, code) &&
      !readSummaryFile(path, kClassifySummaryFormat, table, error)) {
    return false;
  }
  if (const std::string left = journal.leftText(); !left.empty()) {
    std::string reason;
    if (!readSummaryText(left, kClassifySummaryFormat, table, reason)) {
      messages.warn("the rows a killed run kept in " + journal.path() + " cannot be read back (" +
                    reason + "); their inputs are classified again");
    }
  }
  for (const TableRow& cells : table.rows) done[cells.input] = summaryRowOf(cells);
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

// What the work of a run needs, settled before it starts.
struct RunSetup {
  std::map<std::string, std::vector<std::string>> lists;  // the standards lists, by path
  std::vector<PlannedInput> inputs;                        // this shard's, in their stable order
  std::size_t plannedCount = 0;                            // inputs of the whole run
  std::string summaryPath;                                 // the summary's file, links followed
  std::vector<std::string> reportFolders;                  // where the reports go
  StandardLibrary library;
  bool standardsUsable = false;  // every standard of the lists in use can be compared
  StandardTypes types;           // with --with-types
  std::map<std::string, SummaryRow> rowsDone;  // with --skip-done and --reports none
};

// Settles everything a run needs before any work: the plan of this shard, the summary and
// `journal`, the standards, the report folders and what --skip-done keeps. Returns 0, or the
// exit status of a run that cannot start (its reasons said).
int setUpRun(const BatchOptions& options, Messages& messages, RowJournal& journal,
             RunSetup& setup) {
  std::string error;
  if (!planInputs(options, options, messages, setup.lists, setup.inputs, error))
    return runError(messages, error);
  std::vector<PlannedInput>& planned = setup.inputs;
  setup.plannedCount = planned.size();
  const InputRange shard = shardRange(planned.size(), options.shardIndex, options.shardCount);
  // This part's inputs, cut out in place rather than copied.
  planned.erase(planned.begin() + static_cast<std::ptrdiff_t>(shard.last), planned.end());
  planned.erase(planned.begin(), planned.begin() + static_cast<std::ptrdiff_t>(shard.first));
  if (!outputsSpareInputs(options, options, planned, setup.lists, error) ||
      !openRunSummary(options.summary, planned.size(), setup.summaryPath, journal, error)) {
    return runError(messages, error);
  }
  if (!prepareUsedStandards(planned, options, runThreads(options.jobs), messages, setup.library,
                            setup.standardsUsable)) {
    return kUsageExit;
  }
  setup.reportFolders = reportFolders(options, planned);
  for (const std::string& folder : setup.reportFolders) {
    if (!outputFolderWritable(folder, error)) return runError(messages, error);
  }
  // What a killed run left half-written goes; a temporary of a run still at work stays.
  for (const std::string& folder : setup.reportFolders) removeDeadTemporaries(folder.c_str());
  if (options.summary != "-") removeDeadTemporaries(summaryFolder(setup.summaryPath).c_str());
  if (options.withTypes) {
    if (!readStandardTypes(options.standardsDir, setup.types, error)) {
      return runError(messages,
                      "the types table " + setup.types.path + " cannot be used: " + error);
    }
    if (!setup.types.present) {
      messages.warn("there is no types table " + setup.types.path +
                    "; the type columns stay empty");
    }
  }
  if (const std::string leftOut = leftOutByThisRun(options, setup.summaryPath, planned);
      !leftOut.empty()) {
    messages.warn(leftOut);
  }
  if (!summaryRowsDone(options, setup.summaryPath, journal, messages, setup.rowsDone, error)) {
    return runError(messages, error);
  }
  if (!journal.start(summaryHeaderLine(options.withTypes))) {
    return runError(messages,
                    "cannot write the summary " + options.summary + ": its rows cannot be kept");
  }
  return 0;
}

// The count of a run's work as it goes.
struct RunTally {
  std::atomic<std::size_t> done{0};
  std::atomic<std::size_t> failed{0};
  std::vector<char> written;  // by input: its report was written by this run
};

// Classifies every input of `setup` on the run's threads: each row goes to `journal` as it comes;
// a failure is said at once and then forgotten.
void classifyAll(const BatchOptions& options, const RunSetup& setup, RowJournal& journal,
                 Messages& messages, RunTally& tally) {
  const std::vector<PlannedInput>& inputs = setup.inputs;
  tally.written.assign(inputs.size(), 0);
  const auto addRow = [&](std::size_t i, SummaryRow row) {
    row.bestType = typeOfStandard(setup.types, row.best.name);
    row.secondType = typeOfStandard(setup.types, row.second.name);
    journal.add(i, summaryRowLine(row, options.withTypes));
  };
  const auto classifyOne = [&](std::size_t i) {
    const std::string& path = inputs[i].path;
    if (const auto kept = setup.rowsDone.find(path); kept != setup.rowsDone.end()) {
      addRow(i, kept->second);
      ++tally.done;
      return;
    }
    Outcome outcome = runInput(inputs[i], setup.library, options.skipDone);
    tally.written[i] = outcome.reportWritten ? 1 : 0;
    warnLayoutNote(messages, path, outcome.layoutNote);
    if (outcome.classified) {
      addRow(i, std::move(outcome.row));
    } else {
      sayInputFailed(messages, path, outcome.failure);
      ++tally.failed;
    }
    ++tally.done;
  };
  runInputs(inputs.size(), options.jobs, classifyOne, messages, tally.done, tally.failed);
}

// Puts the reports this run wrote and their folders on disk, on the run's threads, before the
// summary says they are done: they are written without a flush each, and the file system's
// other files are not this run's to wait for. False, said, when the system reports a failure.
bool reportsOnDisk(const BatchOptions& options, const RunSetup& setup, const RunTally& tally,
                   Messages& messages) {
  std::atomic<int> firstError{0};
  const auto keepFirst = [&](int error) {
    int none = 0;
    if (error != 0) firstError.compare_exchange_strong(none, error);
  };
  runOnPool(setup.inputs.size(), runThreads(options.jobs), [&](std::size_t i) {
    keepFirst(tally.written[i] ? syncFileData(setup.inputs[i].reportPath) : 0);
  });
  // Spread reports live in many folders, each a flush of its own.
  runOnPool(setup.reportFolders.size(), runThreads(options.jobs), [&](std::size_t i) {
    if (firstError.load() == 0) keepFirst(syncFolderEntries(setup.reportFolders[i]));
  });
  int error = firstError.load();
  // The subfolders' own names.
  if (error == 0 && options.reports == ReportLayout::Spread) {
    error = syncFolderEntries(options.outDir);
  }
  if (error == 0) return true;
  messages.say("the reports in " + options.outDir + " may not be on disk: " + std::strerror(error));
  return false;
}

// A run over the inputs (not a merge), from its options to its exit status. The summary's text
// goes into `summary` when it is written.
int runClassify(const BatchOptions& options, Messages& messages,
                std::optional<std::string>& summary) {
  RowJournal journal;
  RunSetup setup;
  if (const int status = setUpRun(options, messages, journal, setup); status != 0) return status;
  RunTally tally;
  classifyAll(options, setup, journal, messages, tally);
  const bool durable = reportsOnDisk(options, setup, tally, messages);
  std::string error, text;
  if (!writeRunSummary(options.summary, setup.summaryPath, journal,
                       {options.shardIndex, options.shardCount, setup.plannedCount}, kProgram,
                       error, {}, &text)) {
    messages.say(error);
    return 1;
  }
  summary = std::move(text);
  return setup.standardsUsable && durable && tally.failed == 0 ? 0 : 1;
}

}  // namespace

int runBatchCommand(int argc, const char* const* argv) {
  BatchOptions options;
  std::string error;
  if (!parseBatchOptions(argc, argv, options, error)) return usageError(error);
  if (answeredHelpOrVersion(options.help, options.version, batchUsage(), kProgram)) return 0;
  std::optional<std::string> summary;
  if (options.merge) {
    Messages messages(kProgram, "merged", false);
    return runMerge(options, messages, summary);
  }
  Messages messages(kProgram, "classified", isatty(STDERR_FILENO) == 1);
  return runClassify(options, messages, summary);
}

BatchOutcome runBatch(const std::vector<std::string>& arguments, const MessageSink& sink) {
  std::vector<const char*> argv{kProgram};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  Messages messages(sink);
  BatchOutcome outcome;
  BatchOptions options;
  std::string error;
  if (!parseBatchOptions(static_cast<int>(argv.size() - 1), argv.data(), options, error)) {
    outcome.status = runError(messages, error);
  } else if (!answeredHelpOrVersion(options.help, options.version, batchUsage(), kProgram)) {
    outcome.status = options.merge ? runMerge(options, messages, outcome.summary)
                                   : runClassify(options, messages, outcome.summary);
  }
  return outcome;
}
