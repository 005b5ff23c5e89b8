// The standards the inputs of a run use, read once before any work, and the lists in use that
// none of their standards can serve.
#pragma once

#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "runs/messages.h"
#include "runs/run_plan.h"
#include "batch/standard_library.h"

// Reads the standards the inputs use, once each, and gives each list in use its standards in
// library.byList. A list of which no standard can be compared stops the run before any work
// (false, reasons said): a forgotten --standards-dir would otherwise replace every report with an
// empty one. Otherwise names those that cannot be compared, which are left out as Auto leaves
// them out, warns of those whose FITS layout held a choice, and tells whether all can.
bool prepareUsedStandards(const std::vector<PlannedInput>& inputs, const BatchOptions& options,
                          int threads, Messages& messages, StandardLibrary& library,
                          bool& allUsable);

// Why a standard cannot be compared ("cannot be read", ...), as its message says; empty when it
// can be.
std::string standardFailureReason(StandardStatus status);
