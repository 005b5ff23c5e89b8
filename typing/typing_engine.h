// Typing one spectrum against the reference library: preparation (continuum, radial velocity,
// resolution matched), then the k nearest references under a distance weighted to the lines that
// classify (each reference first fitted to the spectrum as a + b x reference), and the type and
// parameters as weighted medians of theirs, with uncertainties, a calibrated quality and flags.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "typing/mk_type.h"
#include "typing/nearest_references.h"
#include "typing/reference_library.h"
#include "typing/typing_calibration.h"

constexpr int kTypingNeighbours = 5;  // references the type is taken from, and listed

struct TypingResult {
  std::string reason;   // why the spectrum cannot be typed, such as "covers only 120 A of 3800-4610 A"
  MkType mk{};          // the type found
  double teffK = 0;     // effective temperature, kelvin
  double logg = 0;      // surface gravity, log cgs
  double feh = 0;       // [Fe/H], dex
  double rvKms = 0;     // radial velocity found against the references, km/s
  double fwhmAngstrom = 0;  // resolution estimated for the input, FWHM in angstrom
  double quality = 0;       // 0..1: the probability that `mk` is within one subclass
  std::vector<TypingNeighbour> nearest;  // up to kTypingNeighbours, closest first
  // What the nearest were last compared with, for showing it: the input on the grid, at rest,
  // over its continuum, at the resolution found (0 where the input has no sample), and the
  // sample weights of that comparison; both kTypingPixels long once typed.
  std::vector<float> comparedSpectrum;
  std::vector<float> comparedWeight;
  double snr = 0;            // signal to noise per input point, estimated from the spectrum
  unsigned flags = 0;        // TypingFlag bits
  double typeLowCode = 0;    // spectral code range holding the true type 68 % of the time
  double typeHighCode = 0;
  double teffErrK = 0;       // 68 % uncertainties of teffK, logg, feh and rvKms
  double loggErr = 0;
  double fehErr = 0;
  double rvErrKms = 0;
  QualityEvidence evidence{};  // what `quality` was computed from
  NeighbourSpread spread{};    // what the uncertainties were computed from

  // Whether the spectrum was typed: it has neighbours and no reason against it.
  bool typed() const { return reason.empty() && !nearest.empty(); }
};

// Types the spectrum given as `count` points (wavelengths ascending, angstrom; flux raw or
// normalised in any units). A library of fewer than kTypingNeighbours stars types nothing.
// The stars listed in `leftOut` (indices into the library) are not used: a star of the library
// typed against the others, for cross-validation.
TypingResult typeSpectrum(const float* wavelength, const float* flux, int count,
                          const ReferenceLibrary& library,
                          const std::vector<std::size_t>& leftOut = {});

// The weight of each grid sample in the distance: 1, plus 3 at the Gaussian windows of the lines
// and bands that classify (Ca II K and H, the Balmer lines, He I and He II, Mg II 4481, Fe I,
// Ca I 4226, Sr II, the Fe II / Ti II blends, the CN and G bands, TiO 4584).
const std::vector<float>& featureWeights();
