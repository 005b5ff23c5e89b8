// The reference library: real stars with published MK types and parameters, each spectrum on the
// log grid divided by its continuum, kept in one small binary file (layout in docs/typing.md).
#pragma once

#include <string>
#include <vector>

#include "typing/log_grid.h"
#include "typing/mk_type.h"

struct ReferenceStar {
  std::string file;     // the spectrum's file name as the library was built from it
  std::string type;     // published MK type, as written by its source
  MkType mk;            // the type parsed (luminosity 0 when it gives none)
  double teffK;         // effective temperature, kelvin; NaN when unknown
  double logg;          // surface gravity, log cgs; NaN when unknown
  double feh;           // [Fe/H], dex; NaN when unknown
};

struct ReferenceLibrary {
  double fwhmAngstrom = 2.5;         // resolution of the spectra, FWHM in angstrom
  std::vector<ReferenceStar> stars;  // in the order of the file
  std::vector<float> spectra;        // stars.size() x kTypingPixels, flux over continuum
  // Copies of `spectra` broadened to each resolution of levelFwhm, built by prepareLevels.
  std::vector<double> levelFwhm;            // angstrom, ascending, the first the library's own
  std::vector<std::vector<float>> levels;   // one per levelFwhm, laid out as `spectra`
  // Per grid sample, how well it tells the library's types apart (filled by prepareLevels).
  std::vector<float> sampleWeights;
};

// Writes the library to `path` (whole or not at all). Returns false with a reason in `error`.
bool writeReferenceLibrary(const ReferenceLibrary& library, const std::string& path,
                           std::string& error);

// Reads a library written by writeReferenceLibrary, and prepares its levels. Returns false with a
// reason in `error` ("no such file", "not a reference library", "truncated") otherwise.
bool readReferenceLibrary(const std::string& path, ReferenceLibrary& library, std::string& error);

// Fills levelFwhm and levels: the spectra broadened from the library's resolution to 2.5, 3 ...
// 6 and 7 angstrom (those above its own), its own first; and sampleWeights, learned from the
// library at the level nearest 4.5 angstrom: for each sample, R^2 / (1 - R^2) (R^2 at most 0.99,
// at least 0.05 / 1.05), where R^2 is the share of the sample's variance over the library that
// the mean of each star's like-typed stars (within one subclass, same luminosity group) predicts.
// A library of fewer than 30 stars is too small to learn from: all weights 1.
void prepareLevels(ReferenceLibrary& library);

// The index of the level whose resolution is nearest `fwhmAngstrom`.
std::size_t nearestLevel(const ReferenceLibrary& library, double fwhmAngstrom);

// The library's star i at level l: kTypingPixels values.
inline const float* levelSpectrum(const ReferenceLibrary& library, std::size_t level,
                                  std::size_t star) {
  return library.levels[level].data() + star * static_cast<std::size_t>(kTypingPixels);
}
