// The plan of a run: every input with its standards list and its report, each report its own,
// and the folders the run writes into proven writable.
#include "runs/run_plan.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "runs/input_set.h"
#include "runs/worker_pool.h"
#include "classify/installed_share.h"
#include "classify/paths.h"
#include "classify/report.h"
#include "classify/whole_file.h"
#include "workspace/file_replace.h"

namespace fs = std::filesystem;

bool outputFolderWritable(const std::string& folder, std::string& reason) {
  std::error_code code;
  fs::create_directories(folder, code);
  if (!fs::is_directory(folder, code)) {
    reason = "the output folder " + folder + " cannot be made";
    return false;
  }
  // A temporary as the writers make them, so that one left by a run killed here is removed.
  std::string probe;
  const int descriptor = createLockedTemporary(folder, probe);
  if (descriptor < 0) {
    reason = "the output folder " + folder + " cannot be written";
    return false;
  }
  unlink(probe.c_str());
  close(descriptor);
  return true;
}

namespace {

// The inputs of the run in their stable order, from the arguments and the list. False with a
// reason when there are none or they cannot be gathered.
bool gatherInputs(const RunOptions& options, Messages& messages,
                  std::vector<std::string>& inputs, std::string& error) {
  std::vector<std::string> given = options.inputs;
  if (!options.fromList.empty() && !readInputList(options.fromList, given, error)) return false;
  SkippedFolders skipped;
  if (!collectInputs(std::move(given), inputs, error, &skipped, runThreads(options.jobs))) {
    return false;
  }
  if (const std::string warning = skippedFoldersWarning(skipped); !warning.empty()) {
    messages.warnAtStart(warning);
  }
  if (!inputs.empty()) return true;
  error = "no program spectra to classify";
  return false;
}

// True when no two of `planned` write the same report; else false naming both.
bool reportsOwnOne(const std::vector<PlannedInput>& planned, std::string& error) {
  std::vector<const PlannedInput*> byReport;
  byReport.reserve(planned.size());
  for (const PlannedInput& input : planned) byReport.push_back(&input);
  // Stable: the first of two in input order is named first.
  std::stable_sort(byReport.begin(), byReport.end(),
                   [](const PlannedInput* a, const PlannedInput* b) {
                     return a->reportPath < b->reportPath;
                   });
  const auto twice = std::adjacent_find(
      byReport.begin(), byReport.end(),
      [](const PlannedInput* a, const PlannedInput* b) { return a->reportPath == b->reportPath; });
  if (twice == byReport.end()) return true;
  error = (*twice)->path + " and " + twice[1]->path + " would both write the report " +
          (*twice)->reportPath;
  return false;
}

}  // namespace

bool planInputs(const RunOptions& run, const PlanOptions& options, Messages& messages,
                std::map<std::string, std::vector<std::string>>& lists,
                std::vector<PlannedInput>& planned, std::string& error) {
  std::vector<std::string> inputs;
  if (!gatherInputs(run, messages, inputs, error)) return false;
  planned.reserve(inputs.size());
  for (std::string& path : inputs) {
    PlannedInput input{std::move(path), {}, nullptr, nullptr};
    const ReportNames names = reportNamesFor(fileNameOf(input.path));
    const std::string listPath =
        options.standardsList.empty() ? names.listName : options.standardsList;
    auto [list, added] = lists.try_emplace(listPath);
    if (added) {
      std::string text, reason;
      if (!readStandardsListFile(listPath, text, reason)) {
        error =
            "cannot read the standards list " + listPath +
            (reason.empty() ? " (looked for in " + folderLookedIn(listPath) + ")" : ": " + reason);
        if (reason.empty() && options.standardsList.empty()) {
          error +=
              "; korva-classify reads stan.rec and stan.nor from the current folder, so run "
              "it in a workspace folder or name a list with --standards-list; the demo "
              "workspace installed with KORVA holds both lists, in " +
              installedDemoText();
        }
        return false;
      }
      std::vector<std::string> repeated;
      list->second = firstOfEachName(parseStandardsList(text), repeated);
      if (list->second.empty()) {
        error = "the standards list " + listPath + " names no standard";
        return false;
      }
      for (const std::string& name : repeated) {
        messages.warnAtStart("the standards list " + listPath + " names " + name +
                             " more than once; it is compared once");
      }
    }
    input.listPath = &list->first;
    input.standards = &list->second;
    // Named in messages as the inputs are, in a normal form of the path.
    if (options.reports != ReportLayout::None) {
      input.reportPath = normalPath(joinPath(reportFolder(options, names.reportName), names.reportName));
    }
    planned.push_back(std::move(input));
  }
  return options.reports == ReportLayout::None || reportsOwnOne(planned, error);
}

std::string reportFolder(const PlanOptions& options, std::string_view reportName) {
  if (options.reports != ReportLayout::Spread) return options.outDir;
  // FNV-1a: the same folder for the same name on every machine and in every run.
  std::uint32_t hash = 2166136261u;
  for (const char c : reportName) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  char part[3];
  std::snprintf(part, sizeof part, "%02x", static_cast<unsigned>(hash & 0xffu));
  return joinPath(options.outDir, part);
}

std::vector<std::string> reportFolders(const PlanOptions& options,
                                       const std::vector<PlannedInput>& planned) {
  std::set<std::string> folders;
  if (options.reports == ReportLayout::Folder) folders.insert(options.outDir);
  if (options.reports == ReportLayout::Spread) {
    for (const PlannedInput& input : planned) {
      folders.insert(reportFolder(options, fileNameOf(input.reportPath)));
    }
  }
  return {folders.begin(), folders.end()};
}

std::string summaryFolder(const std::string& summary) {
  const fs::path folder = fs::path(summary).parent_path();
  return folder.empty() ? "." : folder.string();
}
