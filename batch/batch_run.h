// A whole korva-classify run, from its command line to its exit status.
#pragma once

// Runs the command line: classifies the inputs (or merges shard summaries), writes reports and
// the summary, names every failure on standard error. Returns 0 when every input was
// classified, 1 when some failed, 2 for bad usage or a run that cannot start.
int runBatchCommand(int argc, const char* const* argv);
