// Where the programs find the shipped reference library (installed with them, or beside them in a
// build folder, found from the program's own path as the demo workspace is), and reading a library
// to type with.
#pragma once

#include <string>
#include <vector>

#include "typing/reference_library.h"

// The file name of the shipped library.
extern const char* const kShippedReferenceName;

// The places looked at, in order: <share folder>/reference/<name> (<prefix>/share/korva for
// <prefix>/bin/...), then reference/<name> in the program's own folder. Empty when the program's
// own path cannot be read.
std::vector<std::string> referenceLibraryPlaces();

// The first of referenceLibraryPlaces that is a regular file; empty when there is none.
std::string findReferenceLibrary();

// The shipped library as a Python package in `packageFolder` finds it: in
// <prefix>/share/korva/reference for a package installed in <prefix>/lib/pythonX.Y/site-packages,
// then in typing/reference of the build folder whose python/korva holds it. Its path, or empty
// with the reason (the folders looked in) in `error`.
std::string findPackageReferenceLibrary(const std::string& packageFolder, std::string& error);

// Reads the library at `path` to type with. False with the reason in `error` when it cannot be
// read or holds too few stars to take a type from (fewer than kTypingNeighbours).
bool readTypingLibrary(const std::string& path, ReferenceLibrary& library, std::string& error);
