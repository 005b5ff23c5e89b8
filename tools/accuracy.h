// Measuring the typing on libraries of real spectra with published types: the development sets
// (JHC 1984, STELIB without the stars MILES also holds, each fed raw) against a library made from
// MILES, and MILES cross-validated with each held-out fold made to look like another instrument.
#pragma once

#include <array>
#include <map>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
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
  std::string star{};   // the star's name as the index gives it
};

// The resolution of a library of the collection, FWHM in angstrom, as its README gives it.
double collectionFwhmAngstrom(const std::string& library);

// A number for every file of the collection (by file name without its folder): the files of one
// star, as meta/same_star_across_libraries.csv pairs them, share it.
std::map<std::string, int> starGroups(const std::string& folder,
                                      const std::vector<RealSpectrum>& spectra);

// The O stars of the collection's libraries other than MILES that are sharp enough to compare
// (JHC 1984 and STELIB) and whose star MILES does not hold: where MILES is thinnest (its three
// O stars are supergiants). Their supergiants were measured too and made the library worse.
std::vector<RealSpectrum> oStarExtras(const std::string& folder,
                                      const std::vector<RealSpectrum>& spectra);

// The entries of the extended library: the MILES spectra and oStarExtras, each with its star's
// name, its library and its resolution.
std::vector<ReferenceEntry> extendedEntries(const std::string& folder,
                                            const std::vector<RealSpectrum>& spectra);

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

// One star of a library typed in cross-validation, and what was found.
struct CrossValidated {
  const RealSpectrum* star;  // the star as the collection's index gives it
  bool typed;                // false: counted as wrong
  MkType mk;                 // the type found
  double teffK, logg, feh;   // the parameters found
};

// The library cross-validated in `folds` folds (every spectrum of one star, as
// meta/same_star_across_libraries.csv pairs them, in one fold; the stars in the library's order,
// the k-th star in fold k mod folds), each held-out spectrum first broadened to 3-6 A (never
// sharpened), shifted by up to +-400 km/s, reddened, distorted by a smooth curve, given noise
// and scaled, all from a fixed seed, and typed against the library without its fold (its sample
// weights learned again, written and read back). Its stars are found in `spectra` by file name.
std::vector<CrossValidated> crossValidate(const std::string& folder,
                                          const std::vector<RealSpectrum>& spectra,
                                          const ReferenceLibrary& library, int folds);

// The score of the cross-validated stars that `scored` takes; parameters against the MILES table.
AccuracyScore scoreCrossValidated(const std::vector<CrossValidated>& typed,
                                  const std::function<bool(const RealSpectrum&)>& scored);

// The library without the stars taken from `source` and without every star of `set` (by
// `groups`), its weights learned again, written and read back: so that a development set is
// never scored against its own stars. The library itself when it holds none of them. Empty
// with the reason in `error` when the file cannot be written or read.
ReferenceLibrary withoutStarsOf(const ReferenceLibrary& library, const std::string& source,
                                const std::map<std::string, int>& groups,
                                const std::vector<RealSpectrum>& set, std::string& error);

// The report of korva-type-accuracy for `library` (a library as shipped): the table of every set
// and method (JHC 1984 and STELIB against the library without their own stars, the library
// cross-validated in 5 folds and its thin classes), the parameters' errors and the confusion by
// temperature class, as the tool prints it and docs/typing.md shows it.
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

// The lines around the accuracy report of the library file named `libraryFile` (a path): those
// of kReportBegin and kReportEnd for the default library, miles.korvaref, else the same naming
// the file ("<!-- korva-type-accuracy report miles-o-stars.korvaref: begin -->").
std::pair<std::string, std::string> reportMarkers(const std::string& libraryFile);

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
