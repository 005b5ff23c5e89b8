// A whole korva-classify run, from its command line to its exit status.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runs/messages.h"

// Runs the command line: classifies the inputs (or merges shard summaries), writes reports and
// the summary, names every failure on standard error. Returns 0 when every input was
// classified, 1 when some failed, 2 for bad usage or a run that cannot start.
int runBatchCommand(int argc, const char* const* argv);

// What a run inside the calling process gives back.
struct BatchOutcome {
  int status = 0;                      // the exit status the command would give
  std::optional<std::string> summary;  // the summary's text as written; none when none was
};

// Runs the command line `arguments` (those after the program's name) inside the calling
// process: each message goes to `sink` instead of standard error, and no progress line is drawn.
BatchOutcome runBatch(const std::vector<std::string>& arguments, const MessageSink& sink);
