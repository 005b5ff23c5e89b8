// Where the programs find the shipped reference library: installed with them, or beside them in a
// build folder, found from the program's own path as the demo workspace is.
#pragma once

#include <string>
#include <vector>

// The file name of the shipped library.
extern const char* const kShippedReferenceName;

// The places looked at, in order: <share folder>/reference/<name> (<prefix>/share/korva for
// <prefix>/bin/...), then reference/<name> in the program's own folder. Empty when the program's
// own path cannot be read.
std::vector<std::string> referenceLibraryPlaces();

// The first of referenceLibraryPlaces that is a regular file; empty when there is none.
std::string findReferenceLibrary();
