#include "typecmd/type_run.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "runs/command_line.h"
#include "runs/input_messages.h"
#include "runs/input_runs.h"
#include "runs/input_set.h"
#include "runs/message_text.h"
#include "runs/messages.h"
#include "runs/output_targets.h"
#include "runs/row_journal.h"
#include "runs/run_plan.h"
#include "runs/shard_mark.h"
#include "runs/summary_output.h"
#include "runs/summary_target.h"
#include "runs/summary_warnings.h"
#include "runs/worker_pool.h"
#include "typing/reference_location.h"
#include "typing/type_file.h"
#include "typecmd/type_extras.h"
#include "typecmd/type_options.h"
#include "typecmd/type_summary.h"
#include "workspace/file_replace.h"

namespace {

constexpr int kFailedExit = 1;
constexpr int kUsageExit = 2;

int usageError(const std::string& reason) {
  std::cerr << kTypeProgram << ": " << reason << "\nTry '" << kTypeProgram << " --help'.\n";
  return kUsageExit;
}

int runError(const std::string& reason) {
  std::cerr << kTypeProgram << ": " << reason << '\n';
  return kUsageExit;
}

// What a killed run left half-written beside the summary goes; a temporary of a run still at work
// stays.
void removeLeftovers(const std::string& summary) {
  if (summary != "-") removeDeadTemporaries(summaryFolder(summary).c_str());
}

int runMerge(const TypeOptions& options) {
  std::string error, summaryPath;
  if (!summarySparesInputs(options.summary, options.inputs, error)) return runError(error);
  RowJournal journal;
  if (!openRunSummary(options.summary, 0, summaryPath, journal, error)) return runError(error);
  SummaryTable table;
  for (const std::string& path : options.inputs) {
    if (!readSummaryFile(path, kTypeSummaryFormat, table, error)) return runError(error);
  }
  if (const std::string missing = missingShardsMessage(table.marks); !missing.empty()) {
    return runError(missing);
  }
  std::vector<TypeRow> merged;
  std::vector<std::string> repeated;
  if (!mergeSummaryRows(std::move(table.rows), merged, repeated, error)) return runError(error);
  if (const std::string twice = repeatedInputsWarning(repeated); !twice.empty())
    std::cerr << kTypeProgram << ": warning: " << twice << '\n';
  removeLeftovers(summaryPath);
  if (!writeSummaryOutput(summaryPath, formatTypeSummary(merged), &error))
    return runError("cannot write the summary " + options.summary + ": " + error);
  return 0;
}

// Adds the typed rows of `rows` to `done`, by input.
void keepTyped(std::vector<TypeRow>& rows, std::map<std::string, TypeRow>& done) {
  for (TypeRow& row : rows)
    if (!row.cells.empty() && !row.cells.front().empty()) done[row.input] = std::move(row);
}

// The typed rows an earlier run left, by input: those of the summary file `path` (none when there
// is no such file), and those that a run killed part-way kept in `journal`. False with a reason
// in `error` when a file is there that is not a summary, which the run would otherwise replace.
bool rowsDone(const std::string& path, const RowJournal& journal, Messages& messages,
              std::map<std::string, TypeRow>& done, std::string& error) {
  std::error_code code;
  SummaryTable table;
  if (std::filesystem::exists(path, code) &&
      !readSummaryFile(path, kTypeSummaryFormat, table, error))
    return false;
  keepTyped(table.rows, done);
  const std::string left = journal.leftText();
  if (left.empty()) return true;
  table.rows.clear();
  std::string reason;
  if (!readSummaryText(left, kTypeSummaryFormat, table, reason)) {
    messages.warn("the rows a killed run kept in " + journal.path() + " cannot be read back (" +
                  reason + "); their inputs are typed again");
    return true;
  }
  keepTyped(table.rows, done);
  return true;
}

// Whether the file at `path` begins with the summary's header line: a table of an earlier run,
// never a spectrum, so a folder that holds one can be typed again and again. Only the header's
// bytes of a regular file are read (a device or a FIFO is left to the spectrum reader).
bool isTypeSummary(const std::string& path) {
  std::error_code code;
  if (!std::filesystem::is_regular_file(path, code)) return false;
  const std::string header = kTypeSummaryHeader;
  std::ifstream file(path, std::ios::binary);
  std::string start(header.size() + 1, '\0');
  file.read(start.data(), static_cast<std::streamsize>(start.size()));
  const auto got = static_cast<std::size_t>(file.gcount());
  return start.starts_with(header) && (got == header.size() || start.back() == '\n');
}

// The library the run reads: --reference, else the installed one. False with a reason when
// there is none.
bool libraryPath(const TypeOptions& options, std::string& path, std::string& error) {
  path = options.reference.empty() ? findReferenceLibrary() : options.reference;
  if (!path.empty()) return true;
  error = "no reference library installed (looked for " + std::string(kShippedReferenceName) +
          " in the program's share/korva/reference and reference folders); give --reference";
  return false;
}


// The warning of --skip-done for rows done that this run's `inputs` (sorted) leave out.
std::string leftOutByThisRun(const std::map<std::string, TypeRow>& done,
                             const std::vector<std::string>& inputs, const std::string& given) {
  std::vector<std::string> old;
  for (const auto& [input, row] : done) old.push_back(input);
  return leftOutRowsWarning(old, inputs, given);
}

// What the work of a run needs, settled before it starts.
struct TypeSetup {
  std::vector<std::string> inputs;  // this shard's, in their stable order
  std::size_t runInputs = 0;        // inputs of the whole run
  std::string summaryPath;          // the summary's file, links followed
  std::string referencePath;        // the library's file, as found
  std::map<std::string, TypeRow> done;  // with --skip-done: the rows kept, by input
  ReferenceLibrary library;
  std::vector<std::string> plotNames;     // with --plots: each input's picture, in that folder
  std::vector<std::string> criteriaRows;  // with --criteria: each input's row, as typed
};

// The inputs of the whole run in their stable order, summaries of earlier runs left out. False
// with a reason in `error`.
bool gatherInputs(const TypeOptions& options, std::vector<std::string>& inputs,
                  std::string& error) {
  std::vector<std::string> given = options.inputs;
  if (!options.fromList.empty() && !readInputList(options.fromList, given, error)) return false;
  SkippedFolders skipped;
  if (!collectInputs(std::move(given), inputs, error, &skipped, runThreads(options.jobs)))
    return false;
  if (const std::string warning = skippedFoldersWarning(skipped); !warning.empty())
    std::cerr << kTypeProgram << ": warning: " << warning << '\n';
  inputs.erase(std::remove_if(inputs.begin(), inputs.end(), isTypeSummary), inputs.end());
  if (!inputs.empty()) return true;
  error = "the inputs name no spectrum";
  return false;
}

// With --plots: the folder made and the pictures' names chosen. False with a reason in `error`.
bool readyPlots(const TypeOptions& options, TypeSetup& setup, std::string& error) {
  if (options.plots.empty()) return true;
  setup.plotNames = plotFileNames(setup.inputs, options.plotFormat);
  std::error_code made;
  std::filesystem::create_directories(options.plots, made);
  if (!std::filesystem::is_directory(options.plots, made)) {
    error = "cannot make the folder " + options.plots + " for --plots";
    return false;
  }
  // Pictures are drawn, never shown: no screen is needed for them.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  readyPictureSurface();
  return true;
}

// Settles everything a run needs before any work: its inputs, the summary and `journal`, the
// rows --skip-done keeps and the library. False with a reason in `error`.
bool setUpRun(const TypeOptions& options, Messages& messages, RowJournal& journal,
              TypeSetup& setup, std::string& error) {
  std::vector<std::string>& inputs = setup.inputs;
  std::string& reference = setup.referencePath;
  if (!gatherInputs(options, inputs, error) || !libraryPath(options, reference, error))
    return false;
  // Every input of the run is spared, not only this shard's: another shard still reads it.
  std::vector<ReadFile> read{{reference, "the reference library " + reference}};
  if (!options.fromList.empty()) read.push_back({options.fromList, "the list " + options.fromList});
  for (const std::string& input : inputs) read.push_back({input, "the input " + input});
  if (!summarySparesFiles(options.summary, read, error)) return false;
  if (!options.criteria.empty() && !summarySparesFiles(options.criteria, read, error))
    return false;
  setup.runInputs = inputs.size();
  const InputRange range = shardRange(inputs.size(), options.shardIndex, options.shardCount);
  inputs = std::vector<std::string>(inputs.begin() + static_cast<long>(range.first),
                                    inputs.begin() + static_cast<long>(range.last));
  if (!openRunSummary(options.summary, inputs.size(), setup.summaryPath, journal, error))
    return false;
  if (options.skipDone && !rowsDone(setup.summaryPath, journal, messages, setup.done, error))
    return false;
  if (const std::string leftOut = leftOutByThisRun(setup.done, inputs, options.summary);
      !leftOut.empty()) {
    messages.warn(leftOut);
  }
  if (!readTypingLibrary(reference, setup.library, error)) return false;
  if (!readyPlots(options, setup, error)) return false;
  setup.criteriaRows.resize(inputs.size());
  removeLeftovers(setup.summaryPath);
  if (journal.start(std::string(kTypeSummaryHeader) + '\n')) return true;
  error = "cannot write the summary " + options.summary + ": its rows cannot be kept";
  return false;
}

// The criteria row and the picture of one input, as the options ask; a picture that cannot be
// written is told through `say`.
template <typename Say>
void writeExtras(const TypeOptions& options, const std::string& path, const TypingResult& result,
                 const ReferenceLibrary& library,
                 const std::string& plotName, std::string& criteriaRowOut, Say say) {
  if (!result.typed() || (options.criteria.empty() && options.plots.empty())) return;
  const TypeComparison comparison = compareWithReferences(result, library, 1);
  if (!options.criteria.empty()) criteriaRowOut = criteriaRow(path, &comparison);
  if (options.plots.empty()) return;
  const std::string picture = (std::filesystem::path(options.plots) / plotName).string();
  if (!writeInputPicture(picture, path, result, comparison, library))
    say("cannot write the picture " + picture);
}

// Types every input of `setup` on the run's threads: each row goes to `journal` as it comes; a
// failure is said at once. Returns how many failed.
std::size_t typeAll(const TypeOptions& options, TypeSetup& setup, RowJournal& journal,
                    Messages& messages) {
  std::atomic<std::size_t> finished{0}, failed{0};
  const auto task = [&](std::size_t i) {
    const std::string& input = setup.inputs[i];
    const auto kept = setup.done.find(input);
    if (breaksSummaryRow(input)) {
      // The row could not hold the name: it would split or shift its columns.
      messages.say(messageName(input) + ": " + kNameBreaksRow);
      ++failed;
    } else if (kept != setup.done.end()) {
      journal.add(i, tableRowLine(kept->second));
    } else {
      const TypedInput typed = typeFile(input, setup.library);
      const TypingResult& result = typed.result;
      warnLayoutNote(messages, input, typed.layoutNote);
      if (!result.typed()) {
        sayInputFailed(messages, input, result.reason);
        ++failed;
      }
      journal.add(i, tableRowLine(typeRowOf(input, result, setup.library)));
      writeExtras(options, input, result, setup.library,
                  setup.plotNames.empty() ? std::string() : setup.plotNames[i],
                  setup.criteriaRows[i], [&](const std::string& text) { messages.say(text); });
    }
    ++finished;
  };
  runInputs(setup.inputs.size(), options.jobs, task, messages, finished, failed);
  return failed;
}

// With --criteria: the table of every input's criteria, in input order. False with the reason in
// `error`.
bool writeCriteria(const TypeOptions& options, const TypeSetup& setup, std::string& error) {
  if (options.criteria.empty()) return true;
  std::string table = criteriaHeader();
  for (std::size_t i = 0; i < setup.inputs.size(); ++i) {
    table += setup.criteriaRows[i].empty() ? criteriaRow(setup.inputs[i], nullptr)
                                           : setup.criteriaRows[i];
  }
  std::string why;
  if (writeSummaryOutput(options.criteria, table, &why)) return true;
  error = "cannot write the criteria " + options.criteria + ": " + why;
  return false;
}

}  // namespace

int runKorvaType(int argc, const char* const* argv) {
  TypeOptions options;
  std::string error;
  if (!parseTypeOptions(argc, argv, options, error)) return usageError(error);
  if (answeredHelpOrVersion(options.help, options.version, typeUsage(), kTypeProgram)) return 0;
  if (options.merge) return runMerge(options);

  Messages messages(kTypeProgram, "typed", isatty(STDERR_FILENO) != 0);
  RowJournal journal;
  TypeSetup setup;
  if (!setUpRun(options, messages, journal, setup, error)) return runError(error);
  const std::size_t failed = typeAll(options, setup, journal, messages);
  if (!writeCriteria(options, setup, error)) {
    messages.say(error);
    return kFailedExit;
  }
  if (!writeRunSummary(options.summary, setup.summaryPath, journal,
                       {options.shardIndex, options.shardCount, setup.runInputs}, kTypeProgram,
                       error, provenanceLine(setup.referencePath, setup.library, argc, argv))) {
    messages.say(error);
    return kFailedExit;
  }
  return failed > 0 ? kFailedExit : 0;
}
