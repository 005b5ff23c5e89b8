// The command line of korva-type.
#pragma once

#include <string>
#include <vector>

struct TypeOptions {
  std::vector<std::string> inputs;  // spectra or folders of them (with --merge: summaries)
  std::string fromList;             // file naming one spectrum a line; empty: none
  std::string reference;            // library file; empty: the shipped one
  std::string summary = "-";        // the table's file, "-" for standard output
  int jobs = 0;                     // worker threads; 0: one per core
  int shardIndex = 1;               // this run does part shardIndex of shardCount, 1-based
  int shardCount = 1;
  bool merge = false;     // the inputs are shard summaries to join
  bool skipDone = false;  // inputs already in the summary file keep their rows
  bool help = false;
  bool version = false;
  std::string criteria;            // --criteria FILE: the MK criteria of each input; empty: none
  std::string plots;               // --plots DIR: one picture per input there; empty: none
  std::string plotFormat = "png";  // --plot-format: png, pdf or svg
};

// Fills `options` from argv. Returns false with a one-line reason in `error` for bad usage.
bool parseTypeOptions(int argc, const char* const* argv, TypeOptions& options, std::string& error);

// The text of --help.
const char* typeUsage();
