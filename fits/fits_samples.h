// Reading the samples of a FITS data unit: the check that the file holds all of it, the pieces
// it is read in, and the collector that turns (wavelength, flux) pairs into samples.
#pragma once

#include <fitsio.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "fits/fits_pixel_detail.h"
#include "fits/vacuum_to_air.h"
#include "workspace/workspace.h"

// Values are read from CFITSIO in pieces of this many, so memory stays small whatever the file.
constexpr long long kChunkValues = 4096;

// Whether every one of the `count` wavelengths and fluxes is finite and within float range;
// a loop of its own, without an early exit, so that it vectorises.
template <class Flux>
bool allFitFloats(const double* wave, const Flux* flux, std::size_t count) {
  long long unusable = 0;
  for (std::size_t i = 0; i < count; ++i) {
    unusable |= !(std::fabs(wave[i]) <= FLT_MAX);
    unusable |= !(std::fabs(flux[i]) <= FLT_MAX);
  }
  return unusable == 0;
}

// Whether no one of the `count` samples has a wavelength below the one before it; a loop
// without an early exit, so that it vectorises.
inline bool inAscendingWavelength(const SpectrumPoint* samples, std::size_t count) {
  int descents = 0;
  for (std::size_t i = 1; i < count; ++i) {
    descents |= samples[i].wavelength < samples[i - 1].wavelength;
  }
  return descents == 0;
}

// Turns (wavelength, flux) pairs into samples: air angstrom, finite floats, at most `max`.
struct SampleCollector {
  std::vector<SpectrumPoint>& out;
  std::size_t max;
  double angstromPerUnit;
  bool logarithmic;  // the wavelength values are log10 of the unit
  bool vacuum;
  bool overflowed = false;
  bool ascending = true;  // `out` is in ascending wavelength (no sample below the one before)
  std::vector<double> wavelengths = {};  // a run's wavelengths in air angstrom, reused between runs
  std::vector<SpectrumPoint> run = {};   // a run's valid samples, reused between runs
  FitsPixelDetail* detail = nullptr;     // every pixel as well, when a caller asks; else null

  // Finite and within float range (NaN fails the comparison).
  static bool fitsFloat(double v) { return std::fabs(v) <= FLT_MAX; }

  // `v` as a float: an infinity of its sign beyond float range, NaN for NaN.
  static float asFloat(double v) {
    if (fitsFloat(v) || std::isnan(v)) return static_cast<float>(v);
    return v > 0.0 ? HUGE_VALF : -HUGE_VALF;
  }

  // Adds the pairs (wavelength i, flux[i]) for i in [0, n) but those where skip[i] is set (no
  // skip: none), the wavelengths being those fillWavelengths(double* into, n) writes. Returns
  // false once the samples are complete (a valid one beyond `max`). The wavelengths are worked
  // out in passes of their own, so that each loop stays tight. Where `detail` is set, every
  // pair goes there too, with sigma[i] (no sigma: the file gives none).
  template <class Fill, class Flux>
  bool addRun(long long n, Fill fillWavelengths, const Flux* flux, const char* skip,
              const double* sigma = nullptr) {
    const std::size_t count = static_cast<std::size_t>(n);
    wavelengths.resize(count);
    double* const wave = wavelengths.data();
    fillWavelengths(wave, count);
    if (logarithmic) {
      for (std::size_t i = 0; i < count; ++i) wave[i] = std::pow(10.0, wave[i]);
    }
    if (angstromPerUnit != 1.0) {
      for (std::size_t i = 0; i < count; ++i) wave[i] *= angstromPerUnit;
    }
    if (vacuum) {
      for (std::size_t i = 0; i < count; ++i) wave[i] = vacuumToAirAngstrom(wave[i]);
    }
    if (run.size() < count) run.resize(count);
    SpectrumPoint* const points = run.data();
    if (detail != nullptr) addDetail(wave, flux, skip, sigma, count);
    // A run whose every pair is usable, the common case, is copied in a loop that vectorises;
    // others write every pair and count only the usable ones, with no branch on the data.
    std::size_t valid = 0;
    if (skip == nullptr && allFitFloats(wave, flux, count)) {
      for (std::size_t i = 0; i < count; ++i) {
        points[i] = {static_cast<float>(wave[i]), static_cast<float>(flux[i])};
      }
      valid = count;
    } else {
      for (std::size_t i = 0; i < count; ++i) {
        const double value = static_cast<double>(flux[i]);
        const bool usable =
            fitsFloat(wave[i]) & fitsFloat(value) & (skip == nullptr || skip[i] == 0);
        points[valid] = {static_cast<float>(wave[i]), static_cast<float>(value)};
        valid += usable;
      }
    }
    if (detail != nullptr && valid > max - out.size()) cutDetailAfter(max - out.size(), count);
    return addSamples(points, valid);
  }

  // Adds the `count` pixels of a run to `detail`, each left out where the run's samples leave
  // it out.
  template <class Flux>
  void addDetail(const double* wave, const Flux* flux, const char* skip, const double* sigma,
                 std::size_t count) {
    const std::size_t at = detail->leftOut.size();
    detail->wavelength.resize(at + count);
    detail->flux.resize(at + count);
    detail->leftOut.resize(at + count);
    if (sigma != nullptr) detail->uncertainty.resize(at + count);
    for (std::size_t i = 0; i < count; ++i) {
      const double value = static_cast<double>(flux[i]);
      const bool usable = fitsFloat(wave[i]) & fitsFloat(value) & (skip == nullptr || skip[i] == 0);
      detail->wavelength[at + i] = asFloat(wave[i]);
      detail->flux[at + i] = asFloat(value);
      detail->leftOut[at + i] = usable ? 0 : 1;
      if (sigma != nullptr) detail->uncertainty[at + i] = asFloat(sigma[i]);
    }
  }

  // Adds the `count` samples at `points`, every one usable, to `detail` as far as the samples
  // have room for them.
  void addDetailSamples(const SpectrumPoint* points, std::size_t count) {
    const std::size_t kept = std::min(count, max - out.size());
    for (std::size_t i = 0; i < kept; ++i) {
      detail->wavelength.push_back(points[i].wavelength);
      detail->flux.push_back(points[i].flux);
    }
    detail->leftOut.resize(detail->leftOut.size() + kept, 0);
  }

  // Cuts the last run of `count` pixels in `detail` after its `kept`-th usable one: the samples
  // end there, and so does the detail.
  void cutDetailAfter(std::size_t kept, std::size_t count) {
    std::size_t at = detail->leftOut.size() - count;
    for (std::size_t usable = 0; usable < kept; ++at) usable += detail->leftOut[at] == 0;
    detail->wavelength.resize(at);
    detail->flux.resize(at);
    detail->leftOut.resize(at);
    if (!detail->uncertainty.empty()) detail->uncertainty.resize(at);
  }

  // Adds the `valid` samples at `points`, already in air angstrom and finite floats, as far as
  // there is room; `inOrder`: they are known to be in ascending wavelength, and are not looked
  // at for it. Returns false once the samples are complete (a valid one beyond `max`).
  bool addSamples(const SpectrumPoint* points, std::size_t valid, bool inOrder = false) {
    const std::size_t room = max - out.size();
    const std::size_t kept = std::min(valid, room);
    const bool descends = kept > 0 && !out.empty() && points[0].wavelength < out.back().wavelength;
    ascending = ascending && !descends && (inOrder || inAscendingWavelength(points, kept));
    out.insert(out.end(), points, points + kept);
    overflowed = valid > room;
    return !overflowed;
  }
};

// Sets the `n` values at `values` that `blank` flags to NaN, so that no value CFITSIO leaves at
// a blank passes for a measurement.
inline void blanksToNan(double* values, const char* blank, long long n) {
  for (long long i = 0; i < n; ++i) {
    if (blank[i]) values[i] = std::nan("");
  }
}

// The 1-sigma uncertainty an inverse variance gives: NaN where it is 0, negative or blank, which
// mark a pixel of no measurement.
inline double sigmaOfInverseVariance(double inverseVariance, bool blank) {
  return !blank && inverseVariance > 0.0 ? 1.0 / std::sqrt(inverseVariance) : std::nan("");
}

// The 1-sigma uncertainty an error column or band gives: NaN where it is blank or negative.
inline double sigmaOfError(double error, bool blank) {
  return !blank && error >= 0.0 ? error : std::nan("");
}

// Whether the file holds the `dataBytes` of the current HDU's data unit. CFITSIO reads the
// missing end of a file held in memory without an error, so a truncated file is found here.
bool holdsData(fitsfile* file, std::size_t fileBytes, long long dataBytes, std::string& error);
