// Building a reference library from spectrum files with their published types and parameters.
#pragma once

#include <string>
#include <vector>

#include "typing/reference_library.h"

// One star of a library to build: a spectrum file and what the literature gives for it.
struct ReferenceEntry {
  std::string path;  // the spectrum file (text or FITS)
  ReferenceStar star;  // file name, type and parameters; mk is filled by the build
};

// Reads a table of standards: a header line "file<TAB>type<TAB>teff<TAB>logg<TAB>feh", then one
// star a line; a parameter left empty is unknown. Files are taken relative to `spectraDir`.
// Returns false with a reason (and the line) in `error`.
bool readReferenceTable(const std::string& path, const std::string& spectraDir,
                        std::vector<ReferenceEntry>& entries, std::string& error);

// The spectrum of a reference prepared for the library: on the grid at rest, divided by its
// continuum. Returns false with a reason when it does not cover the whole grid with positive
// flux (a reference must).
bool prepareReferenceSpectrum(const float* wavelength, const float* flux, int count,
                              std::vector<float>& prepared, std::string& error);

// Reads and prepares every entry into `library` (resolution `fwhmAngstrom`, levels prepared).
// An entry that cannot be used is left out and named in `skipped` with its reason.
void buildReferenceLibrary(const std::vector<ReferenceEntry>& entries, double fwhmAngstrom,
                           ReferenceLibrary& library, std::vector<std::string>& skipped);

// Writes types.tsv into `folder`: the header "file<TAB>type" and one row per star of the library.
bool writeReferenceTypes(const ReferenceLibrary& library, const std::string& folder,
                         std::string& error);
