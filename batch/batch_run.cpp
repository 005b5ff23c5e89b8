// A whole korva-classify run: its command line read, the inputs classified or the summaries of
// shards merged, and its exit status.
#include "batch/batch_run.h"

#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "batch/input_outcome.h"
#include "batch/input_set.h"
#include "batch/messages.h"
#include "batch/run_plan.h"
#include "batch/standard_library.h"
#include "batch/summary_table.h"
#include "batch/used_standards.h"
#include "batch/worker_pool.h"
#include "classify/whole_file.h"
#include "workspace/file_replace.h"

namespace {

constexpr int kUsageExit = 2;

int usageError(const std::string& reason) {
  std::cerr << "korva-classify: " << reason << "\nTry 'korva-classify --help'.\n";
  return kUsageExit;
}

int runError(const std::string& reason) {
  std::cerr << "korva-classify: " << reason << '\n';
  return kUsageExit;
}

// The summary goes to standard output for "-", else replaces its file whole.
bool writeSummary(const std::string& destination, const std::string& text) {
  if (destination == "-") {
    std::cout << text << std::flush;
    return static_cast<bool>(std::cout);
  }
  return replaceFileContents(destination.c_str(), text);
}

int runMerge(const BatchOptions& options) {
  std::vector<SummaryRow> rows;
  for (const std::string& path : options.inputs) {
    std::string text, error;
    if (!readWholeFile(path, text)) return runError("cannot read the summary " + path);
    if (!parseSummary(text, rows, error)) return runError(path + ": " + error);
  }
  std::vector<SummaryRow> merged;
  std::vector<std::string> repeated;
  std::string error;
  if (!mergeSummaryRows(std::move(rows), merged, repeated, error)) return runError(error);
  // Kept once, but said: a summary given twice may stand where a forgotten shard belongs.
  if (repeated.size() == 1) {
    std::cerr << "korva-classify: warning: " << repeated.front()
              << " appears more than once in the summaries; it is kept once\n";
  } else if (!repeated.empty()) {
    std::cerr << "korva-classify: warning: " << repeated.size()
              << " inputs appear more than once in the summaries, each kept once (the first: "
              << repeated.front() << ")\n";
  }
  if (!writeSummary(options.summary, formatSummary(merged))) {
    return runError("cannot write the summary " + options.summary);
  }
  return 0;
}

}  // namespace

int runBatchCommand(int argc, const char* const* argv) {
  BatchOptions options;
  std::string error;
  if (!parseBatchOptions(argc, argv, options, error)) return usageError(error);
  if (options.help) {
    std::cout << batchUsage();
    return 0;
  }
  if (options.merge) return runMerge(options);

  std::map<std::string, std::vector<std::string>> lists;
  std::vector<PlannedInput> planned;
  if (!planInputs(options, lists, planned, error)) return runError(error);
  const InputRange shard = shardRange(planned.size(), options.shardIndex, options.shardCount);
  const std::vector<PlannedInput> mine(planned.begin() + static_cast<std::ptrdiff_t>(shard.first),
                                       planned.begin() + static_cast<std::ptrdiff_t>(shard.last));
  const int threads = options.jobs > 0 ? options.jobs : coreCount();
  Messages messages(isatty(STDERR_FILENO) == 1);
  StandardLibrary library;
  bool standardsUsable = false;
  if (!prepareUsedStandards(mine, options, threads, messages, library, standardsUsable)) {
    return kUsageExit;
  }
  if (!outputsWritable(options, error)) return runError(error);
  // What a killed run left half-written goes; a temporary of a run still at work stays.
  removeDeadTemporaries(options.outDir.c_str());
  if (options.summary != "-") removeDeadTemporaries(summaryFolder(options).c_str());

  std::vector<Outcome> outcomes(mine.size());
  std::atomic<std::size_t> done{0};
  std::atomic<std::size_t> failed{0};
  const auto classifyOne = [&](std::size_t i) {
    outcomes[i] = runInput(mine[i], library, options.skipDone);
    if (!outcomes[i].classified) {
      messages.say(mine[i].path + ": " + outcomes[i].failure);
      ++failed;
    }
    ++done;
  };
  runOnPool(mine.size(), threads, classifyOne,
            [&] { messages.progress(done, mine.size(), failed); });
  messages.endProgress(mine.size(), failed);

  // The reports are written without a flush each; one for the whole folder makes them durable
  // before the summary says they are done.
  bool durable = syncFolder(options.outDir.c_str(), &error);
  if (!durable) messages.say("the reports in " + options.outDir + " may not be on disk: " + error);

  std::vector<SummaryRow> rows;
  for (Outcome& outcome : outcomes) {
    if (outcome.classified) rows.push_back(std::move(outcome.row));
  }
  if (!writeSummary(options.summary, formatSummary(rows))) {
    messages.say("cannot write the summary " + options.summary);
    return 1;
  }
  return standardsUsable && durable && failed == 0 ? 0 : 1;
}
