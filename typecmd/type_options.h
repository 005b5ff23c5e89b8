// The command line of korva-type.
#pragma once

#include <string>

#include "runs/run_options.h"

// korva-type's options: the run's own, the library, and what is written besides the table.
struct TypeOptions : RunOptions {
  std::string reference;           // library file; empty: the shipped one
  std::string criteria;            // --criteria FILE: the MK criteria of each input; empty: none
  std::string plots;               // --plots DIR: one picture per input there; empty: none
  std::string plotFormat = "png";  // --plot-format: png, pdf or svg
};

// Fills `options` from argv. Returns false with a one-line reason in `error` for bad usage.
bool parseTypeOptions(int argc, const char* const* argv, TypeOptions& options, std::string& error);

// The text of --help.
const char* typeUsage();
