// The program's own version and its answer to command-line arguments, given before any window
// (or display) is needed.
#pragma once

#include <cstdio>
#include <optional>

#include "workspace/program_version.h"

// Answers "--help" and "--version" on `out` (status 0), and any other option with a short usage
// on `err` (status 2). Returns the exit status when the program should end now, or nothing when
// the window should open: no arguments, or only names of files (every argument after a "--").
std::optional<int> answerCommandLine(int argc, const char* const* argv, std::FILE* out,
                                     std::FILE* err);
