// The command line of korva-classify.
#pragma once

#include <string>
#include <vector>

#include "runs/command_line.h"

// Where a run's reports go: all in --out; spread over subfolders of --out, each named by two hex
// digits of a hash of the report's name, so that no one folder takes a whole survey; or nowhere,
// the summary alone.
enum class ReportLayout { Folder, Spread, None };
inline constexpr int kReportLayoutCount = 3;
inline constexpr const char* kReportLayoutNames[kReportLayoutCount] = {"folder", "spread", "none"};

struct BatchOptions {
  std::vector<std::string> inputs;  // program spectra or folders of them, as given
  std::string fromList;             // file naming one program spectrum a line; empty: none
  std::string standardsList;        // one list for every input; empty: by each input's suffix
  std::string standardsDir = ".";   // folder of the standard spectra
  std::string outDir = ".";         // folder that receives the reports
  std::string summary = "-";        // the table's file, "-" for standard output
  int jobs = 0;                     // worker threads; 0: one per core
  int shardIndex = 1;               // this run does part shardIndex of shardCount, 1-based
  int shardCount = 1;
  bool merge = false;      // the inputs are shard summaries to join
  bool skipDone = false;   // an input whose report reads back whole is not classified again
  bool withTypes = false;  // best_type and second_type columns from the standards' types.tsv
  ReportLayout reports = ReportLayout::Folder;  // where the reports go
  bool help = false;
  bool version = false;
};

// Fills `options` from argv. Returns false with a one-line reason in `error` for bad usage.
bool parseBatchOptions(int argc, const char* const* argv, BatchOptions& options,
                       std::string& error);

// The threads a run takes for --jobs `jobs` (0: one per core): never more than mostThreads(),
// whatever is asked.
int runThreads(int jobs);

// The text of --help.
const char* batchUsage();
