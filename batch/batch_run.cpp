#include "batch/batch_run.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "batch/batch_options.h"
#include "batch/input_set.h"
#include "batch/standard_library.h"
#include "batch/summary_table.h"
#include "batch/worker_pool.h"
#include "classify/classification_run.h"
#include "classify/report.h"
#include "workspace/file_replace.h"

namespace {

namespace fs = std::filesystem;

constexpr int kUsageExit = 2;

// Standard error, shared by the workers and the progress line.
class Messages {
 public:
  explicit Messages(bool progressShown) : progressShown_(progressShown) {}

  void say(const std::string& text) {
    std::lock_guard lock(mutex_);
    std::cerr << (progressShown_ ? "\r\033[K" : "") << "korva-classify: " << text << '\n';
  }

  // Rewrites the progress line in place (on a terminal only).
  void progress(std::size_t done, std::size_t total, std::size_t failed) {
    if (!progressShown_) return;
    std::lock_guard lock(mutex_);
    std::cerr << "\r\033[K" << done << '/' << total << " inputs classified, " << failed << " failed"
              << std::flush;
  }

  // The last state stays on the terminal.
  void endProgress(std::size_t total, std::size_t failed) {
    progress(total, total, failed);
    if (progressShown_) std::cerr << '\n';
  }

 private:
  std::mutex mutex_;
  bool progressShown_;
};

int usageError(const std::string& reason) {
  std::cerr << "korva-classify: " << reason << "\nTry 'korva-classify --help'.\n";
  return kUsageExit;
}

int runError(const std::string& reason) {
  std::cerr << "korva-classify: " << reason << '\n';
  return kUsageExit;
}

bool readWholeFile(const std::string& path, std::string& text) {
  std::error_code code;
  if (!fs::is_regular_file(path, code)) return false;
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  text = contents.str();
  return static_cast<bool>(file);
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

// A folder the reports can be written to: made if missing, then proven by creating a file in it.
bool outputFolderWritable(const std::string& folder, std::string& reason) {
  std::error_code code;
  fs::create_directories(folder, code);
  if (!fs::is_directory(folder, code)) {
    reason = "the output folder " + folder + " cannot be made";
    return false;
  }
  std::string probe = folder + "/.korva-classify.XXXXXX";
  const int descriptor = mkstemp(probe.data());
  if (descriptor < 0) {
    reason = "the output folder " + folder + " cannot be written";
    return false;
  }
  close(descriptor);
  unlink(probe.c_str());
  return true;
}

std::string baseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct PlannedInput {
  std::string path;        // as given, in its normal form
  std::string name;        // the file's name: the report's first line and its name's source
  std::string reportPath;  // in the output folder
  const std::string* listPath;
  const std::vector<std::string>* standards;  // the list's names, in list order
};

SummaryResult resultOf(const std::vector<ReportEntry>& entries, int index) {
  if (index < 0) return {};
  const ReportEntry& entry = entries[static_cast<std::size_t>(index)];
  // The value as the report writes it: "%f" of the value Auto compares.
  std::string line;
  appendReportLine(line, "", entry.value, entry.lag);
  const std::size_t valueStart = line.find_first_not_of(' ');
  const std::size_t valueEnd = line.find(' ', valueStart);
  return {entry.name, line.substr(valueStart, valueEnd - valueStart), std::to_string(entry.lag)};
}

// The row of Auto's two results.
SummaryRow rowOf(const std::string& input, const Classification& classification) {
  const std::vector<ReportEntry>& entries = classification.entries;
  const Ranking& ranking = classification.ranking;
  return {input, resultOf(entries, ranking.best), resultOf(entries, ranking.second)};
}

struct Outcome {
  bool classified = false;
  std::string failure;
  SummaryRow row;
};

// Why a spectrum gave nothing to read, as the end of a message; empty when the reader cannot say.
std::string readFailureReason(const ComparisonRead& read) {
  if (read.notPlainFile) return "it is not a regular file";
  if (!read.fitsError.empty()) return read.fitsError;
  if (read.errorNumber == 0) return {};
  std::string reason = std::generic_category().message(read.errorNumber);
  if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(reason[0]));
  return reason;
}

std::string failureText(const ProgramOnGrid& onGrid) {
  switch (onGrid.failure) {
    case RunFailure::InputUnreadable: {
      const std::string reason = readFailureReason(onGrid.read);
      return reason.empty() ? "cannot be read" : "cannot be read: " + reason;
    }
    case RunFailure::InputTooShort:
      return "has fewer than two points";
    case RunFailure::InputOutsideGrid:
      return "covers too little of 3800 to 4610 angstrom to be compared";
    default:
      return "cannot be classified";
  }
}

std::string standardFailureText(StandardStatus status) {
  switch (status) {
    case StandardStatus::CannotOpen:
      return "cannot be read";
    case StandardStatus::TooFewPoints:
      return "has fewer than two points";
    case StandardStatus::OutsideGrid:
      return "lies outside 3800 to 4610 angstrom";
    case StandardStatus::Compared:
      break;
  }
  return {};
}

// The report of one input against its list, as Auto writes it, with Auto's reading of it; false
// with a reason when the input cannot be compared.
bool classifyInput(const PlannedInput& input, const StandardLibrary& library,
                   Classification& classification, std::string& failure) {
  const auto program = std::make_unique_for_overwrite<GridSamples>();
  const ProgramOnGrid onGrid = prepareProgram(input.path, *program);
  if (onGrid.failure != RunFailure::None) {
    failure = failureText(onGrid);
    return false;
  }
  classification.report = reportHeader(input.name);
  classification.standards.reserve(input.standards->size());
  for (const std::string& name : *input.standards) {
    addStandard(classification, *program, onGrid.gridCount, *library.byName.at(name));
  }
  rankClassification(classification);
  return true;
}

// The inputs of the whole run, each with its list and report, in their stable order; every list
// read once. Returns false with a reason when the run cannot start.
bool planInputs(const BatchOptions& options, std::map<std::string, std::vector<std::string>>& lists,
                std::vector<PlannedInput>& planned, std::string& error) {
  std::vector<std::string> given = options.inputs;
  if (!options.fromList.empty() && !readPathList(options.fromList, given, error)) return false;
  std::vector<std::string> inputs;
  if (!collectInputs(given, inputs, error)) return false;
  if (inputs.empty()) {
    error = "no program spectra to classify";
    return false;
  }
  std::map<std::string, std::string> reportOwner;
  for (const std::string& path : inputs) {
    PlannedInput input{path, baseName(path), {}, nullptr, nullptr};
    const ReportNames names = reportNamesFor(input.name);
    const std::string listPath =
        options.standardsList.empty() ? names.listName : options.standardsList;
    auto [list, added] = lists.try_emplace(listPath);
    if (added) {
      std::string text;
      if (!readWholeFile(listPath, text)) {
        error = "cannot read the standards list " + listPath;
        return false;
      }
      list->second = parseStandardsList(text);
      if (list->second.empty()) {
        error = "the standards list " + listPath + " names no standard";
        return false;
      }
    }
    input.listPath = &list->first;
    input.standards = &list->second;
    input.reportPath = options.outDir + "/" + names.reportName;
    const auto [owner, unique] = reportOwner.try_emplace(input.reportPath, path);
    if (!unique) {
      error = owner->second + " and " + path + " would both write the report " + input.reportPath;
      return false;
    }
    planned.push_back(std::move(input));
  }
  return true;
}

// Every folder the run writes into, made and proven writable before any work.
bool outputsWritable(const BatchOptions& options, std::string& error) {
  if (!outputFolderWritable(options.outDir, error)) return false;
  if (options.summary == "-") return true;
  const fs::path summaryFolder = fs::path(options.summary).parent_path();
  return outputFolderWritable(summaryFolder.empty() ? "." : summaryFolder.string(), error);
}

std::string standardsFolderText(const std::string& folder) {
  return folder == "." ? "the current folder" : folder;
}

// Reads the standards the inputs use, once each. A list of which no standard can be compared
// stops the run before any work (false, reasons said): a forgotten --standards-dir would
// otherwise replace every report with an empty one. Otherwise names those that cannot be
// compared, which are left out as Auto leaves them out, and tells whether all can.
bool prepareUsedStandards(const std::vector<PlannedInput>& inputs, const BatchOptions& options,
                          int threads, Messages& messages, StandardLibrary& library,
                          bool& allUsable) {
  std::vector<const PlannedInput*> listUsers;  // one input for each list in use
  std::vector<std::string> names;
  for (const PlannedInput& input : inputs) {
    if (std::any_of(listUsers.begin(), listUsers.end(),
                    [&](const PlannedInput* user) { return user->standards == input.standards; })) {
      continue;
    }
    listUsers.push_back(&input);
    names.insert(names.end(), input.standards->begin(), input.standards->end());
  }
  library = prepareStandards(names, options.standardsDir, threads);
  const auto statusOf = [&](const std::string& name) {
    return library.byName.at(name)->outcome.status;
  };
  const auto sayUnusable = [&](const std::string& name, const std::string& ending) {
    const StandardOutcome& standard = library.byName.at(name)->outcome;
    messages.say("standard " + normalPath(standard.path) + ": " +
                 standardFailureText(standard.status) + ending);
  };
  bool listsUsable = true;
  for (const PlannedInput* user : listUsers) {
    const std::set<std::string> distinct(user->standards->begin(), user->standards->end());
    if (std::any_of(distinct.begin(), distinct.end(), [&](const std::string& name) {
          return statusOf(name) == StandardStatus::Compared;
        })) {
      continue;
    }
    listsUsable = false;
    const std::string standards =
        distinct.size() == 1
            ? "the one standard of " + *user->listPath
            : "none of the " + std::to_string(distinct.size()) + " standards of " + *user->listPath;
    const std::string folder = standardsFolderText(options.standardsDir);
    if (std::all_of(distinct.begin(), distinct.end(), [&](const std::string& name) {
          return statusOf(name) == StandardStatus::CannotOpen;
        })) {
      messages.say(standards + (distinct.size() == 1 ? " could not" : " could") + " be read from " +
                   folder + "; give the folder with --standards-dir");
      continue;
    }
    for (const std::string& name : distinct) sayUnusable(name, "");
    messages.say(standards + " in " + folder + (distinct.size() == 1 ? " cannot" : " can") +
                 " be compared");
  }
  if (!listsUsable) return false;
  allUsable = true;
  std::set<std::string> named;
  for (const std::string& name : names) {
    if (statusOf(name) == StandardStatus::Compared || !named.insert(name).second) continue;
    sayUnusable(name, "; left out");
    allUsable = false;
  }
  return true;
}

// One input: classified and its report written, or its report read back with --skip-done.
Outcome runInput(const PlannedInput& input, const StandardLibrary& library, bool skipDone) {
  Outcome outcome;
  Classification classification;
  if (input.path.find_first_of("\t\n") != std::string::npos) {
    outcome.failure = "its name holds a tab or a line end, which the summary cannot hold";
  } else if (skipDone && readWholeFile(input.reportPath, classification.report)) {
    rankClassification(classification);
    outcome.classified = true;
  } else if (classifyInput(input, library, classification, outcome.failure)) {
    std::string reason;
    outcome.classified =
        replaceFileContents(input.reportPath.c_str(), classification.report, &reason);
    if (!outcome.classified) {
      // The writer's reason is a sentence for a message box; here it ends a line.
      if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(reason[0]));
      if (!reason.empty() && reason.back() == '.') reason.pop_back();
      outcome.failure = "the report " + input.reportPath + " cannot be written: " + reason;
    }
  }
  if (outcome.classified) outcome.row = rowOf(input.path, classification);
  return outcome;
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

  std::vector<SummaryRow> rows;
  for (Outcome& outcome : outcomes) {
    if (outcome.classified) rows.push_back(std::move(outcome.row));
  }
  if (!writeSummary(options.summary, formatSummary(rows))) {
    messages.say("cannot write the summary " + options.summary);
    return 1;
  }
  return standardsUsable && failed == 0 ? 0 : 1;
}
