// The program spectra of a run: gathered from the command line and a list file, put in one stable
// order, and cut into the equal parts of a sharded run.
#pragma once

#include <string>
#include <vector>

#include "batch/bounded_lines.h"

// A list of paths holds no line longer than the longest path the system takes, and not more
// lines than any survey has spectra.
inline constexpr LineLimits kPathListLimits{4095, std::size_t{1} << 26};

// Reads a list of paths, one a line (a trailing carriage return and blanks around a path are
// dropped, empty lines skipped). Returns false with a reason in `error` when the file cannot be
// read, meets a limit of kPathListLimits, or holds a NUL byte in a line.
bool readPathList(const std::string& path, std::vector<std::string>& paths, std::string& error);

// `path` without "." components or repeated or trailing slashes ("./a//b/" gives "a/b", "." and
// "./" give "."). ".." stays: through a linked folder, "a/.." is not the folder "a" lies in.
std::string normalPath(const std::string& path);

// The inputs of `given` in their normal form (normalPath), in byte order, each once: the order
// does not depend on the shell, the locale or the order of the list. A path given is taken as
// it is; a folder stands for the regular files in it, except the hidden ones (names starting with
// '.') and those a workspace holds besides spectra: the standards lists "stan.rec" and
// "stan.nor", "korva.ini", "linedata.dat", the types table "types.tsv", reports (names ending
// in ".aco" and a letter) and summary tables of earlier runs (files that begin with the
// summary's header line).
// Returns false with a reason in `error` when a folder cannot be listed.
bool collectInputs(const std::vector<std::string>& given, std::vector<std::string>& inputs,
                   std::string& error);

// The index range [first, last) of part `index` (1-based) of `parts` equal parts of `count`
// inputs: consecutive parts, their sizes differing by at most one, together all inputs.
struct InputRange {
  std::size_t first;
  std::size_t last;
};
InputRange shardRange(std::size_t count, int index, int parts);
