// Building a reference library from spectrum files with their published types and parameters.
#pragma once

#include <string>
#include <vector>

#include "typing/reference_library.h"

// The largest table of standards read: far more than kMostReferenceStars rows of long paths.
inline constexpr std::size_t kLargestReferenceTable = std::size_t{64} << 20;

// A reference whose flux rises above this many times its pseudo-continuum anywhere is left out:
// the continuum did not hold (a late-M star whose bands leave too few line-free tops for it), and
// its values would stand for no star.
inline constexpr double kMostReferenceFluxOverContinuum = 2.5;

// The first line of every types.tsv korva-make-reference writes, the mark by which it knows a
// table it may replace. Readers of types tables skip '#' lines before the header.
inline constexpr char kReferenceTypesMark[] = "# korva-make-reference";

// One star of a library to build: a spectrum file and what the literature gives for it.
struct ReferenceEntry {
  std::string path;  // the spectrum file (text or FITS)
  ReferenceStar star;  // file name, type and parameters; mk is filled by the build
};

// Reads a table of standards: a header line "file<TAB>type<TAB>teff<TAB>logg<TAB>feh", then one
// star a line; a parameter left empty is unknown. Files are taken relative to `spectraDir`. The
// table is opened as spectra are (a plain file only, never waiting) and read within bounds no
// real table meets (kLargestReferenceTable bytes, lines of at most 4096 bytes, one per star of
// a library at most). Returns false with a reason naming the table (and the line) in `error`.
bool readReferenceTable(const std::string& path, const std::string& spectraDir,
                        std::vector<ReferenceEntry>& entries, std::string& error);

// The spectrum of a reference prepared for the library: on the grid at rest, divided by its
// continuum. Returns false with a reason when it does not cover the whole grid with positive
// flux (a reference must), or when its continuum does not hold (its flux over continuum passes
// kMostReferenceFluxOverContinuum).
bool prepareReferenceSpectrum(const float* wavelength, const float* flux, int count,
                              std::vector<float>& prepared, std::string& error);

// Reads and prepares every entry into `library` (resolution `fwhmAngstrom`, levels prepared,
// sample weights learned). An entry that cannot be used is left out and named in `skipped` with
// its reason.
void buildReferenceLibrary(const std::vector<ReferenceEntry>& entries, double fwhmAngstrom,
                           ReferenceLibrary& library, std::vector<std::string>& skipped);

// The path of the types table korva-make-reference writes into `folder`.
std::string referenceTypesPath(const std::string& folder);

// True when the types table at `path` may be replaced: there is none, or its first line is the
// mark of one this tool wrote. Else false with the reason in `error`.
bool referenceTypesReplaceable(const std::string& path, std::string& error);

// Writes types.tsv into `folder`: the mark line (naming `libraryName`), the header
// "file<TAB>type" and one row per star of the library.
bool writeReferenceTypes(const ReferenceLibrary& library, const std::string& libraryName,
                         const std::string& folder, std::string& error);
