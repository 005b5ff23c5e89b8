// The program spectra of a run: gathered from the command line and a list file, put in one stable
// order, and cut into the equal parts of a sharded run.
#pragma once

#include <string>
#include <vector>

#include "runs/bounded_lines.h"

// A list of paths holds no line longer than the longest path the system takes, and not more
// lines than any survey has spectra.
inline constexpr LineLimits kPathListLimits{4095, std::size_t{1} << 26};

// Reads a list of paths, one a line (a trailing carriage return and blanks around a path are
// dropped, empty lines skipped). Returns false with a reason in `error` when the file cannot be
// read, meets a limit of kPathListLimits, or holds a NUL byte in a line.
bool readPathList(const std::string& path, std::vector<std::string>& paths, std::string& error);

// Reads the list of inputs `path` as readPathList does, and refuses one of which no path names a
// file that exists ("the list index.csv does not look like a list of paths: none of its 1303
// lines names a file"): a table or a spectrum given as the list would otherwise give one failure
// per line.
bool readInputList(const std::string& path, std::vector<std::string>& paths, std::string& error);

// The end of the message for an input that failed when the input looks like a list of paths
// (its first line names a file): "; it looks like a list of paths: give it with --from-list".
// Empty otherwise.
std::string listHint(const std::string& path);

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
// Subfolders are not searched; `skipped`, when given, counts them and names the first in byte
// order. The files are looked at on `threads` threads. Returns false with a reason in `error`
// when a folder cannot be listed.
struct SkippedFolders {
  std::size_t count = 0;  // subfolders of the folders given
  std::string first;      // the first of them in byte order; empty when none
};
bool collectInputs(std::vector<std::string> given, std::vector<std::string>& inputs,
                   std::string& error, SkippedFolders* skipped = nullptr, int threads = 1);

// The warning for the subfolders a run's folder inputs hold, said once for the run: "the folders
// given hold 2 subfolders, which are not searched (the first: spectra/old); name them to take
// their spectra too" (or "a subfolder, which is ... name it"). Empty for none.
std::string skippedFoldersWarning(const SkippedFolders& skipped);

// The index range [first, last) of part `index` (1-based) of `parts` equal parts of `count`
// inputs: consecutive parts, their sizes differing by at most one, together all inputs.
struct InputRange {
  std::size_t first;
  std::size_t last;
};
InputRange shardRange(std::size_t count, int index, int parts);
