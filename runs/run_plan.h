// The plan of a run: every input with its standards list and its report, each report its own,
// and the folders the run writes into proven writable.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "runs/messages.h"
#include "runs/run_options.h"

// Where a run's reports go: all in --out; spread over subfolders of --out, each named by two hex
// digits of a hash of the report's name, so that no one folder takes a whole survey; or nowhere,
// the summary alone.
enum class ReportLayout { Folder, Spread, None };
inline constexpr int kReportLayoutCount = 3;
inline constexpr const char* kReportLayoutNames[kReportLayoutCount] = {"folder", "spread", "none"};

// What the plan of a run takes besides the run's own options: the standards each input is
// compared with and where its report goes.
struct PlanOptions {
  std::string standardsList;       // one list for every input; empty: by each input's suffix
  std::string standardsDir = ".";  // folder of the standard spectra
  std::string outDir = ".";        // folder that receives the reports
  ReportLayout reports = ReportLayout::Folder;  // where the reports go
};

// An input's file name, the report's first line and its name's source, is fileNameOf(path).
struct PlannedInput {
  std::string path;        // as given, in its normal form
  std::string reportPath;  // in the output folder (or one of its subfolders); empty: no report
  const std::string* listPath;
  const std::vector<std::string>* standards;  // the list's names, in list order
};

// The inputs of the whole run, each with its list and report, in their stable order; every list
// read once; warnings go to `messages`. Returns false with a reason when the run cannot start.
bool planInputs(const RunOptions& run, const PlanOptions& options, Messages& messages,
                std::map<std::string, std::vector<std::string>>& lists,
                std::vector<PlannedInput>& planned, std::string& error);

// The folder that receives the report named `reportName`: --out, or with --reports spread its
// subfolder named by two hex digits of a hash of the name ("out/3f").
std::string reportFolder(const PlanOptions& options, std::string_view reportName);

// The folders the reports of `planned` go to, each once; none with --reports none.
std::vector<std::string> reportFolders(const PlanOptions& options,
                                       const std::vector<PlannedInput>& planned);

// The folder of the summary file `summary` (not "-"): "." for a bare name.
std::string summaryFolder(const std::string& summary);

// True when `folder` (made when missing) takes new files, proven by making one; else false with
// "the output folder F cannot be made" or "... cannot be written" in `error`.
bool outputFolderWritable(const std::string& folder, std::string& error);
