// Measuring the typing on libraries of real spectra with published types: the development sets
// (JHC 1984, STELIB without the stars MILES also holds, each fed raw) against a library made from
// MILES, and MILES cross-validated with each held-out fold made to look like another instrument.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "typing/mk_type.h"
#include "typing/reference_build.h"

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

// Types each spectrum (raw, as on disk) against the library and scores it.
AccuracyScore scoreSet(const std::string& folder, const std::vector<RealSpectrum>& set,
                       const ReferenceLibrary& library);

// The figure of merit of "Auto" for comparison: each spectrum and each MILES star divided by its
// peak in 3800-4610 A, the best standard the one of least rms difference at its best lag, and its
// published type the answer.
AccuracyScore scoreSetByAutoFigure(const std::string& folder, const std::vector<RealSpectrum>& set,
                                   const std::vector<RealSpectrum>& standards);

// MILES cross-validated in `folds` folds (star i in fold i mod folds), each held-out spectrum first
// broadened to 3-6 A, shifted by up to +-400 km/s, reddened, distorted by a smooth curve, given
// noise and scaled, all from a fixed seed. Parameters are scored against the MILES table. Only
// stars with |[Fe/H]| below a finite maxAbsFeh are scored (all stay in the library).
AccuracyScore scoreMilesCrossValidated(const std::string& folder,
                                       const std::vector<RealSpectrum>& spectra, int folds,
                                       double maxAbsFeh = HUGE_VAL);

// The development sets: JHC and STELIB without the stars also in MILES.
std::vector<RealSpectrum> developmentSet(const std::vector<RealSpectrum>& spectra,
                                         const std::string& library,
                                         const std::vector<std::string>& excludedFiles);

// Percent of part in whole (0 for an empty whole).
double percent(int part, int whole);
