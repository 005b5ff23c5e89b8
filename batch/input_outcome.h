// One input of a run: classified against its list and its report written, or the report read
// back, with the row it gives the summary or the reason it failed.
#pragma once

#include <string>

#include "runs/run_plan.h"
#include "classify/classification_run.h"
#include "batch/standard_library.h"
#include "runs/summary_table.h"

struct Outcome {
  bool classified = false;
  std::string failure;
  std::string layoutNote;  // the choice the input's FITS layout held, for a warning; else empty
  SummaryRow row;
  bool reportWritten = false;  // a new report was written (not one read back as done)
};

// One input: classified and its report written (none when input.reportPath is empty), or its
// report read back with --skip-done.
Outcome runInput(const PlannedInput& input, const StandardLibrary& library, bool skipDone);

// Why a program spectrum cannot be classified, as its message names it after the path.
std::string programFailureText(const ProgramOnGrid& onGrid);
