// Spectra for the typing tests: synthetic stars with known lines, slopes, shifts and resolutions,
// and the shipped reference library.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "typing/log_grid.h"
#include "typing/preparation.h"
#include "typing/reference_library.h"

struct TestSpectrum {
  std::vector<float> wavelength;  // angstrom, ascending
  std::vector<float> flux;
};

// A star of `lines` (centre, depth, sigma in angstrom) on a continuum of slope lambda^slope, from
// 3700 to 4700 A in steps of `step`, Doppler shifted by rvKms and seen at FWHM `fwhm` angstrom.
inline TestSpectrum syntheticStar(const std::vector<std::array<double, 3>>& lines, double slope,
                                  double rvKms = 0.0, double fwhm = 0.0, double step = 0.25) {
  TestSpectrum s;
  double instrument = fwhm / 2.3548;
  for (double w = 3700.0; w <= 4700.0; w += step) {
    double rest = w / (1.0 + rvKms / kSpeedOfLightKms);
    double depth = 0.0;
    for (const auto& line : lines) {
      double sigma = std::sqrt(line[2] * line[2] + instrument * instrument);
      double z = (rest - line[0]) / sigma;
      depth += line[1] * line[2] / sigma * std::exp(-0.5 * z * z);
    }
    s.wavelength.push_back(static_cast<float>(w));
    s.flux.push_back(static_cast<float>(std::pow(w / 4200.0, slope) * std::exp(-depth)));
  }
  return s;
}

// Forty metal lines, spread over the grid, with depths set by `seed`.
inline std::vector<std::array<double, 3>> metalLines(int seed) {
  std::vector<std::array<double, 3>> lines;
  for (int j = 0; j < 40; ++j) {
    double centre = 3820.0 + 19.5 * j + 6.0 * std::sin(1.7 * j);
    double depth = 0.15 + 0.12 * std::sin(0.9 * j + 1.3 * seed) * std::sin(0.9 * j + 1.3 * seed);
    lines.push_back({centre, depth, 0.6});
  }
  return lines;
}

// The shipped library, from the source tree.
inline std::string shippedLibraryPath() {
  return std::string(KORVA_SOURCE_DIR) + "/data/reference/miles.korvaref";
}

// The shipped library, read once for the test program (an empty library when it cannot be read,
// which fails the test that asked).
inline const ReferenceLibrary& shipped() {
  static const ReferenceLibrary library = [] {
    ReferenceLibrary l;
    std::string error;
    EXPECT_TRUE(readReferenceLibrary(shippedLibraryPath(), l, error)) << error;
    return l;
  }();
  return library;
}
