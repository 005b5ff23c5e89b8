// A whole korva-classify run, from its command line to its exit status.
#pragma once

#include <cstddef>
#include <string>

// Runs the command line: classifies the inputs (or merges shard summaries), writes reports and
// the summary, names every failure on standard error. Returns 0 when every input was
// classified, 1 when some failed, 2 for bad usage or a run that cannot start.
int runBatchCommand(int argc, const char* const* argv);

// What a run says when the system made fewer threads than it asked for: `running` of `threads`
// for `tasks` inputs ("only 3 of 8 threads could be made; the run went on with 3"); empty when
// it made all that the inputs could use.
std::string threadShortfall(int running, int threads, std::size_t tasks);
