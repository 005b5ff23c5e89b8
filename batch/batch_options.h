// The command line of korva-classify.
#pragma once

#include <string>
#include <vector>

#include "runs/run_options.h"
#include "runs/run_plan.h"

// korva-classify's options: the run's own, the standards and reports of its plan, and the
// published types of its results.
struct BatchOptions : RunOptions, PlanOptions {
  bool withTypes = false;  // best_type and second_type columns from the standards' types.tsv
};

// Fills `options` from argv. Returns false with a one-line reason in `error` for bad usage.
bool parseBatchOptions(int argc, const char* const* argv, BatchOptions& options,
                       std::string& error);

// The text of --help.
const char* batchUsage();
