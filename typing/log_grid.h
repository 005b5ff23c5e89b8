// The grid the typing works on: 3800 to 4610 angstrom in equal steps of ln(wavelength), so a
// radial velocity is the same shift in samples everywhere.
#pragma once

#include <array>
#include <cmath>

constexpr double kTypingStartAngstrom = 3800.0;
constexpr double kTypingEndAngstrom = 4610.0;
constexpr double kTypingLnStep = 1.2e-4;  // 36 km/s, about 0.5 angstrom
constexpr int kTypingPixels = 1611;       // ln(4610 / 3800) / step, both ends included
constexpr double kSpeedOfLightKms = 299792.458;
constexpr double kTypingCentreAngstrom = 4200.0;  // where a FWHM in angstrom is turned to samples

// The wavelength of grid sample i, in angstrom: within the grid read from a table made once
// (every spectrum resamples onto the grid several times), the same values.
inline double typingWavelength(int i) {
  static const std::array<double, kTypingPixels> table = [] {
    std::array<double, kTypingPixels> wavelength{};
    for (int k = 0; k < kTypingPixels; ++k)
      wavelength[k] = kTypingStartAngstrom * std::exp(kTypingLnStep * k);
    return wavelength;
  }();
  if (i >= 0 && i < kTypingPixels) return table[i];
  return kTypingStartAngstrom * std::exp(kTypingLnStep * i);
}

// The first grid sample at or above `angstrom` (beyond the grid's ends when it lies outside).
inline int typingSampleAbove(double angstrom) {
  return static_cast<int>(std::ceil(std::log(angstrom / kTypingStartAngstrom) / kTypingLnStep));
}
