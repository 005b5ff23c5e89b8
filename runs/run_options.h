// The options every run of korva-classify and korva-type takes: its inputs, where its table
// goes, its threads and shard, resuming and merging, help and version.
#pragma once

#include <string>
#include <vector>

struct RunOptions {
  std::vector<std::string> inputs;  // spectra or folders of them, as given (--merge: summaries)
  std::string fromList;             // file naming one spectrum a line; empty: none
  std::string summary = "-";        // the table's file, "-" for standard output
  int jobs = 0;                     // worker threads; 0: one per core
  int shardIndex = 1;               // this run does part shardIndex of shardCount, 1-based
  int shardCount = 1;
  bool merge = false;     // the inputs are shard summaries to join
  bool skipDone = false;  // inputs already done (a report, a row of the summary) are kept
  bool help = false;
  bool version = false;
};
