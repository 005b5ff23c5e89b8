// Reading the samples of a FITS data unit: the check that the file holds all of it, the pieces
// it is read in, and the collector that turns (wavelength, flux) pairs into samples.
#pragma once

#include <fitsio.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "workspace/vacuum_to_air.h"
#include "workspace/workspace.h"

// Values are read from CFITSIO in pieces of this many, so memory stays small whatever the file.
constexpr long long kChunkValues = 4096;

// Turns (wavelength, flux) pairs into samples: air angstrom, finite floats, at most `max`.
struct SampleCollector {
  std::vector<SpectrumPoint>& out;
  std::size_t max;
  double angstromPerUnit;
  bool logarithmic;  // the wavelength values are log10 of the unit
  bool vacuum;
  bool overflowed = false;

  static bool fitsFloat(double v) { return std::isfinite(v) && std::fabs(v) <= FLT_MAX; }

  // Adds one pair; returns false once the samples are complete (a valid one beyond `max`).
  bool add(double wavelength, double flux) {
    if (logarithmic) wavelength = std::pow(10.0, wavelength);
    wavelength *= angstromPerUnit;
    if (vacuum) wavelength = vacuumToAirAngstrom(wavelength);
    if (!fitsFloat(wavelength) || !fitsFloat(flux)) return true;
    if (out.size() == max) {
      overflowed = true;
      return false;
    }
    out.push_back({static_cast<float>(wavelength), static_cast<float>(flux)});
    return true;
  }
};

// Whether the file holds the `dataBytes` of the current HDU's data unit. CFITSIO reads the
// missing end of a file held in memory without an error, so a truncated file is found here.
bool holdsData(fitsfile* file, std::size_t fileBytes, long long dataBytes, std::string& error);
