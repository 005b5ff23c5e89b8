// Measuring the typing on libraries of real spectra with published types: the development sets
// (JHC 1984, STELIB without the stars MILES also holds, each fed raw) against a library made from
// MILES, and MILES cross-validated with each held-out fold made to look like another instrument.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "typing/mk_type.h"
#include "tools/reference_build.h"

// One spectrum of the collection, as its index lists it.
struct RealSpectrum {
  std::string file;     // path relative to the collection's folder
  std::string library;  // jhc1984, miles, stelib, ...
  std::string type;     // published type
  MkType mk;            // parsed; luminosity 0 when none
  double teffK, logg, feh;  // MILES meta table; NaN for the other libraries
};

// Reads index.csv of the collection in `folder` (and, for MILES, the parameters of
// meta/miles_params_v9.1.txt). Returns false with a reason when the index cannot be read.
bool readRealSpectra(const std::string& folder, std::vector<RealSpectrum>& spectra,
                     std::string& error);

// The files of other libraries whose star MILES also holds (meta/same_star_across_libraries.csv).
std::vector<std::string> alsoInMiles(const std::string& folder);

// The MILES spectra as library entries (paths in `folder`).
std::vector<ReferenceEntry> milesEntries(const std::string& folder,
                                         const std::vector<RealSpectrum>& spectra);

// Figures of one method on one set.
struct AccuracyScore {
  int count = 0;         // spectra scored
  int untyped = 0;       // of them, not typed (counted as wrong)
  int within[3] = {};    // typed within 0, 1, 2 subclasses
  int groupRight = 0;    // luminosity group right, of groupCount
  int groupCount = 0;    // spectra whose published type has a luminosity class
  std::array<std::array<int, 7>, 7> confusion{};  // [published class][found class], O..M
  double teffSquares = 0, loggSquares = 0, fehSquares = 0;  // sums of squared errors (teff relative)
  int parameterCount = 0;  // spectra with published parameters, typed
};

// Adds one result to a score.
void addToScore(AccuracyScore& score, const MkType& published, bool typed, const MkType& found);

// Types each spectrum (raw, as on disk) against the library as korva-type types a file, and
// scores it.
AccuracyScore scoreSet(const std::string& folder, const std::vector<RealSpectrum>& set,
                       const ReferenceLibrary& library);

// Writes `library` into a new private folder under the system's temporary folder and reads it
// back in its place, as korva-type would read the file (the folder is removed again). False
// with the reason in `error` when either fails.
bool throughItsFile(ReferenceLibrary& library, std::string& error);

// The library made from the MILES spectra of the collection, written and read back
// (throughItsFile). Stars left out are named in `skipped`. False with a reason in `error`.
bool milesLibraryAsShipped(const std::string& folder, const std::vector<RealSpectrum>& spectra,
                           ReferenceLibrary& library, std::vector<std::string>& skipped,
                           std::string& error);

// The figure of merit of "Auto" for comparison: each spectrum and each MILES star divided by its
// peak in 3800-4610 A, the best standard the one of least rms difference at its best lag, and its
// published type the answer.
AccuracyScore scoreSetByAutoFigure(const std::string& folder, const std::vector<RealSpectrum>& set,
                                   const std::vector<RealSpectrum>& standards);

// MILES cross-validated in `folds` folds (star i of `library` in fold i mod folds), each
// held-out spectrum first broadened to 3-6 A, shifted by up to +-400 km/s, reddened, distorted by
// a smooth curve, given noise and scaled, all from a fixed seed, and typed against the library
// without its fold (its sample weights learned again, written and read back). `library` is the
// MILES library as milesLibraryAsShipped makes it; its stars are found in `spectra` by file.
// Parameters are scored against the MILES table. Only stars with |[Fe/H]| below a finite
// maxAbsFeh are scored (all stay in the library).
AccuracyScore scoreMilesCrossValidated(const std::string& folder,
                                       const std::vector<RealSpectrum>& spectra,
                                       const ReferenceLibrary& library, int folds,
                                       double maxAbsFeh = HUGE_VAL);

// The report of korva-type-accuracy for `library` (the MILES library as shipped): the table of
// every set and method, the parameters' errors and the confusion by temperature class, as the
// tool prints it and docs/typing.md shows it.
std::string accuracyReport(const std::string& folder, const std::vector<RealSpectrum>& spectra,
                           const ReferenceLibrary& library);

// The development figures (JHC 1984 and STELIB within one and two subclasses and luminosity
// group) of `library`, then of it without each of the `suspects` stars whose flux over continuum
// peaks highest (where a continuum may not have held), each left out with its sample weights
// learned again and written and read back: how far one star moves the figures.
std::string leaveOneOutReport(const std::string& folder, const std::vector<RealSpectrum>& spectra,
                              const ReferenceLibrary& library, int suspects);

// The lines that stand around the reports in docs/typing.md: the accuracy report, and the
// leave-out report.
inline constexpr const char* kReportBegin = "<!-- korva-type-accuracy report: begin -->";
inline constexpr const char* kReportEnd = "<!-- korva-type-accuracy report: end -->";
inline constexpr const char* kLeaveOutBegin = "<!-- korva-type-accuracy leave-out: begin -->";
inline constexpr const char* kLeaveOutEnd = "<!-- korva-type-accuracy leave-out: end -->";

// The report that `document` shows (inside a ``` fence) between the lines `begin` and `end`, or
// empty when it has no such block.
std::string reportInDocument(const std::string& document, const char* begin = kReportBegin,
                             const char* end = kReportEnd);

// `document` with `report` in the block between the lines `begin` and `end`; false when it has
// no such block.
bool putReportInDocument(std::string& document, const std::string& report,
                         const char* begin = kReportBegin, const char* end = kReportEnd);

// The development sets: JHC and STELIB without the stars also in MILES.
std::vector<RealSpectrum> developmentSet(const std::vector<RealSpectrum>& spectra,
                                         const std::string& library,
                                         const std::vector<std::string>& excludedFiles);

// Percent of part in whole (0 for an empty whole).
double percent(int part, int whole);
