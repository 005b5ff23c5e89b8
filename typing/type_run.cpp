#include "typing/type_run.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "batch/input_set.h"
#include "batch/output_targets.h"
#include "batch/run_plan.h"
#include "batch/shard_mark.h"
#include "batch/summary_output.h"
#include "batch/worker_pool.h"
#include "typing/reference_location.h"
#include "typing/type_extras.h"
#include "typing/type_file.h"
#include "typing/type_options.h"
#include "typing/type_summary.h"
#include "workspace/file_replace.h"

namespace {

constexpr int kFailedExit = 1;
constexpr int kUsageExit = 2;

int usageError(const std::string& reason) {
  std::cerr << "korva-type: " << reason << "\nTry 'korva-type --help'.\n";
  return kUsageExit;
}

int runError(const std::string& reason) {
  std::cerr << "korva-type: " << reason << '\n';
  return kUsageExit;
}

// What a killed run left half-written beside the summary goes; a temporary of a run still at work
// stays.
void removeLeftovers(const std::string& summary) {
  if (summary != "-") removeDeadTemporaries(summaryFolder(summary).c_str());
}

int runMerge(const TypeOptions& options) {
  std::string error;
  if (!summarySparesInputs(options.summary, options.inputs, error)) return runError(error);
  std::vector<TypeRow> rows, merged;
  std::vector<ShardMark> marks;
  for (const std::string& path : options.inputs) {
    if (!readTypeSummaryFile(path, rows, marks, error)) return runError(error);
  }
  if (const std::string missing = missingShardsMessage(marks); !missing.empty()) {
    return runError(missing);
  }
  std::vector<std::string> repeated;
  if (!mergeTypeRows(std::move(rows), merged, repeated, error)) return runError(error);
  for (const std::string& input : repeated)
    std::cerr << "korva-type: " << input << " is in more than one summary; kept once\n";
  removeLeftovers(options.summary);
  if (!writeSummaryOutput(options.summary, formatTypeSummary(merged), &error))
    return runError("cannot write the summary " + options.summary + ": " + error);
  return 0;
}

// The typed rows an earlier run left in the summary file, by input: none when there is no such
// file. False with a reason in `error` when a file is there that is not a summary, which the run
// would otherwise replace.
bool rowsDone(const std::string& summary, std::map<std::string, TypeRow>& done,
              std::string& error) {
  std::error_code code;
  if (!std::filesystem::exists(summary, code)) return true;
  std::vector<TypeRow> rows;
  std::vector<ShardMark> marks;
  if (!readTypeSummaryFile(summary, rows, marks, error)) return false;
  for (TypeRow& row : rows)
    if (!row.cells.empty() && !row.cells.front().empty()) done[row.input] = std::move(row);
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

bool loadLibrary(const std::string& path, ReferenceLibrary& library, std::string& error) {
  if (!readReferenceLibrary(path, library, error)) return false;
  if (library.stars.size() < static_cast<std::size_t>(kTypingNeighbours)) {
    error = path + " holds fewer than " + std::to_string(kTypingNeighbours) + " stars";
    return false;
  }
  return true;
}

// The criteria row and the picture of one input, as the options ask; a picture that cannot be
// written is told through `say`.
template <typename Say>
void writeExtras(const TypeOptions& options, const std::string& path, const InputSpectrum& input,
                 const TypingResult& result, const ReferenceLibrary& library,
                 const std::string& plotName, std::string& criteriaRowOut, Say say) {
  if (!result.typed || (options.criteria.empty() && options.plots.empty())) return;
  const TypeComparison comparison =
      compareWithReferences(input.wavelength.data(), input.flux.data(),
                            static_cast<int>(input.flux.size()), result, library, 1);
  if (!options.criteria.empty()) criteriaRowOut = criteriaRow(path, &comparison);
  if (options.plots.empty()) return;
  const std::string picture = (std::filesystem::path(options.plots) / plotName).string();
  if (!writeInputPicture(picture, path, result, comparison, library))
    say("cannot write the picture " + picture);
}

}  // namespace

int runKorvaType(int argc, const char* const* argv) {
  TypeOptions options;
  std::string error;
  if (!parseTypeOptions(argc, argv, options, error)) return usageError(error);
  if (options.help) {
    std::cout << typeUsage();
    return 0;
  }
  if (options.merge) return runMerge(options);

  std::vector<std::string> given = options.inputs;
  if (!options.fromList.empty() && !readPathList(options.fromList, given, error))
    return runError(error);
  std::vector<std::string> inputs;
  if (!collectInputs(given, inputs, error)) return runError(error);
  inputs.erase(std::remove_if(inputs.begin(), inputs.end(), isTypeSummary), inputs.end());
  if (inputs.empty()) return runError("the inputs name no spectrum");
  std::string reference;
  if (!libraryPath(options, reference, error)) return runError(error);
  // Every input of the run is spared, not only this shard's: another shard still reads it.
  std::vector<ReadFile> read{{reference, "the reference library " + reference}};
  if (!options.fromList.empty()) read.push_back({options.fromList, "the list " + options.fromList});
  for (const std::string& input : inputs) read.push_back({input, "the input " + input});
  if (!summarySparesFiles(options.summary, read, error)) return runError(error);
  if (!options.criteria.empty() && !summarySparesFiles(options.criteria, read, error))
    return runError(error);
  const std::size_t runInputs = inputs.size();
  InputRange range = shardRange(runInputs, options.shardIndex, options.shardCount);
  inputs = std::vector<std::string>(inputs.begin() + static_cast<long>(range.first),
                                    inputs.begin() + static_cast<long>(range.last));

  ReferenceLibrary library;
  if (!loadLibrary(reference, library, error)) return runError(error);

  std::map<std::string, TypeRow> done;
  if (options.skipDone && !rowsDone(options.summary, done, error)) return runError(error);
  removeLeftovers(options.summary);

  std::vector<TypeRow> rows(inputs.size());
  std::vector<std::string> criteriaRows(inputs.size());
  const std::vector<std::string> plotNames = plotFileNames(inputs, options.plotFormat);
  if (!options.plots.empty()) {
    std::error_code made;
    std::filesystem::create_directories(options.plots, made);
    if (!std::filesystem::is_directory(options.plots, made))
      return runError("cannot make the folder " + options.plots + " for --plots");
    // Pictures are drawn, never shown: no screen is needed for them.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    readyPictureSurface();
  }
  std::atomic<std::size_t> finished{0}, failed{0};
  std::mutex errorLock;
  const bool progressShown = isatty(STDERR_FILENO) != 0;
  auto say = [&](const std::string& text) {
    std::lock_guard lock(errorLock);
    std::cerr << (progressShown ? "\r\033[K" : "") << "korva-type: " << text << '\n';
  };
  auto task = [&](std::size_t i) {
    auto kept = done.find(inputs[i]);
    if (kept != done.end()) {
      rows[i] = kept->second;
    } else {
      InputSpectrum input;
      TypingResult result = typeFile(inputs[i], library, input);
      if (!result.typed) {
        say(inputs[i] + ": " + result.reason);
        ++failed;
      }
      rows[i] = typeRowOf(inputs[i], result, library);
      writeExtras(options, inputs[i], input, result, library, plotNames[i], criteriaRows[i], say);
    }
    ++finished;
  };
  auto progress = [&] {
    if (!progressShown) return;
    std::lock_guard lock(errorLock);
    std::cerr << "\r\033[K" << finished << '/' << inputs.size() << " inputs typed, " << failed
              << " failed" << std::flush;
  };
  const int threads = runThreads(options.jobs);
  const int running = runOnPool(inputs.size(), threads, task,
                                progressShown ? std::function<void()>(progress) : nullptr);
  if (const std::string fewer = threadShortfall(running, threads, inputs.size()); !fewer.empty())
    say(fewer);
  if (progressShown) {
    progress();
    std::cerr << '\n';
  }
  if (!options.criteria.empty()) {
    std::string table = criteriaHeader();
    for (std::size_t i = 0; i < inputs.size(); ++i)
      table += criteriaRows[i].empty() ? criteriaRow(inputs[i], nullptr) : criteriaRows[i];
    if (!writeSummaryOutput(options.criteria, table, &error)) {
      std::cerr << "korva-type: cannot write the criteria " << options.criteria << ": " << error
                << '\n';
      return kFailedExit;
    }
  }
  std::string summary = formatTypeSummary(rows);
  // A shard says which part it is, for the merge to see that none is missing.
  if (options.shardCount > 1)
    summary += shardMarkLine({options.shardIndex, options.shardCount, runInputs}, kTypeProgram);
  if (!writeSummaryOutput(options.summary, summary, &error)) {
    std::cerr << "korva-type: cannot write the summary " << options.summary << ": " << error
              << '\n';
    return kFailedExit;
  }
  return failed > 0 ? kFailedExit : 0;
}
