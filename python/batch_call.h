// A korva-classify run inside the calling process, its messages kept for the caller.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct BatchCall {
  int status;                          // the program's exit status: 0, 1 or 2
  std::vector<std::string> messages;   // its messages in order, without the program's name
  std::optional<std::string> summary;  // the summary's text as written; none when none was
};

// Runs korva-classify with `arguments` (its command line after the program's name). Runs of
// several callers take turns, each on all the threads it is given.
BatchCall runBatchInProcess(const std::vector<std::string>& arguments);
