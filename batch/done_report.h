// A report of an earlier run taken as done by --skip-done: only one that reads back whole.
#pragma once

#include <string>

#include "runs/run_plan.h"
#include "batch/standard_library.h"

// Reads the report of `input` into `report` when it is whole: a regular file (not a link) that
// holds the report's first line for this input and then one line per standard of its list that
// the run can compare, in list order, each as the report writes it, and nothing else. False for
// anything else (missing, cut short by a crash, of another list), which is then made again.
bool readDoneReport(const PlannedInput& input, const StandardLibrary& library, std::string& report);
