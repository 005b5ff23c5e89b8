#include "typing/type_run.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "batch/input_set.h"
#include "batch/worker_pool.h"
#include "classify/whole_file.h"
#include "typing/reference_location.h"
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

// The summary goes to standard output for "-", else replaces its file whole.
bool writeSummary(const std::string& destination, const std::string& text, std::string& why) {
  if (destination == "-") {
    std::cout << text << std::flush;
    why = "standard output cannot be written";
    return static_cast<bool>(std::cout);
  }
  return replaceFileContents(destination.c_str(), text, &why);
}

int runMerge(const TypeOptions& options) {
  std::vector<TypeRow> rows, merged;
  for (const std::string& path : options.inputs) {
    std::string text, error;
    if (!readWholeFile(path, text)) return runError("cannot read the summary " + path);
    if (!parseTypeSummary(text, rows, error)) return runError(path + ": " + error);
  }
  std::vector<std::string> repeated;
  std::string error;
  if (!mergeTypeRows(std::move(rows), merged, repeated, error)) return runError(error);
  for (const std::string& input : repeated)
    std::cerr << "korva-type: " << input << " is in more than one summary; kept once\n";
  if (!writeSummary(options.summary, formatTypeSummary(merged), error))
    return runError("cannot write the summary " + options.summary + ": " + error);
  return 0;
}

// The rows an earlier run left in the summary file, by input; none when there is no such file.
std::map<std::string, TypeRow> rowsDone(const std::string& summary) {
  std::map<std::string, TypeRow> done;
  std::string text, error;
  std::vector<TypeRow> rows;
  if (!readWholeFile(summary, text) || !parseTypeSummary(text, rows, error)) return done;
  for (TypeRow& row : rows)
    if (!row.cells.empty() && !row.cells.front().empty()) done[row.input] = std::move(row);
  return done;
}

// Whether the file at `path` begins with the summary's header: a table of an earlier run, never
// a spectrum, so a folder that holds one can be typed again and again.
bool isTypeSummary(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string first;
  return std::getline(file, first) && first == kTypeSummaryHeader;
}

bool loadLibrary(const TypeOptions& options, ReferenceLibrary& library, std::string& error) {
  std::string path = options.reference.empty() ? findReferenceLibrary() : options.reference;
  if (path.empty()) {
    error = "no reference library installed (looked for " + std::string(kShippedReferenceName) +
            " in the program's share/korva/reference and reference folders); give --reference";
    return false;
  }
  if (!readReferenceLibrary(path, library, error)) return false;
  if (library.stars.size() < static_cast<std::size_t>(kTypingNeighbours)) {
    error = path + " holds fewer than " + std::to_string(kTypingNeighbours) + " stars";
    return false;
  }
  return true;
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
  InputRange range = shardRange(inputs.size(), options.shardIndex, options.shardCount);
  inputs = std::vector<std::string>(inputs.begin() + static_cast<long>(range.first),
                                    inputs.begin() + static_cast<long>(range.last));

  ReferenceLibrary library;
  if (!loadLibrary(options, library, error)) return runError(error);

  std::map<std::string, TypeRow> done;
  if (options.skipDone) done = rowsDone(options.summary);

  std::vector<TypeRow> rows(inputs.size());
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
      TypingResult result = typeFile(inputs[i], library);
      if (!result.typed) {
        say(inputs[i] + ": " + result.reason);
        ++failed;
      }
      rows[i] = typeRowOf(inputs[i], result, library);
    }
    ++finished;
  };
  auto progress = [&] {
    if (!progressShown) return;
    std::lock_guard lock(errorLock);
    std::cerr << "\r\033[K" << finished << '/' << inputs.size() << " inputs typed, " << failed
              << " failed" << std::flush;
  };
  int threads = options.jobs > 0 ? options.jobs : coreCount();
  runOnPool(inputs.size(), threads, task, progressShown ? std::function<void()>(progress) : nullptr);
  if (progressShown) {
    progress();
    std::cerr << '\n';
  }
  if (!writeSummary(options.summary, formatTypeSummary(rows), error)) {
    std::cerr << "korva-type: cannot write the summary " << options.summary << ": " << error << '\n';
    return kFailedExit;
  }
  return failed > 0 ? kFailedExit : 0;
}
