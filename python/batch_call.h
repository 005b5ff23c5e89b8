// A korva-classify run inside the calling process, with what it says on standard error kept for
// the caller instead.
#pragma once

#include <string>
#include <vector>

struct BatchCall {
  int status;                         // the program's exit status: 0, 1 or 2
  std::vector<std::string> messages;  // its messages in order, without the program's name
};

// Runs korva-classify with `arguments` (its command line after the program's name). Runs of
// several callers take turns, since the messages are caught where the program writes them.
BatchCall runBatchInProcess(const std::vector<std::string>& arguments);
