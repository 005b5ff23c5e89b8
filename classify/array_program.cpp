/*
 * Turns two parallel float arrays into comparison points and grid samples, leaving out the pairs
 * that are not both finite, so that the grid step handles them as it does a file's points.
 */
#include "classify/array_program.h"

#include <cmath>
#include <memory>
#include <vector>

#include "classify/standard_spectrum.h"

bool spectrumFromArrays(const float* wavelength, const float* flux, std::size_t count,
                        ComparisonSpectrum& into) {
  std::vector<SpectrumPoint> points;
  points.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (std::isfinite(wavelength[i]) && std::isfinite(flux[i])) {
      points.push_back({wavelength[i], flux[i]});
    }
  }
  return keepComparisonPoints(points, into);
}

ProgramOnGrid programFromArrays(const float* wavelength, const float* flux, std::size_t count,
                                GridSamples& samples) {
  // The storage starts uninitialised, so it must be filled by spectrumFromArrays before
  // programOnGrid reads it.
  const auto input = std::make_unique_for_overwrite<ComparisonSpectrum>();
  const bool partlyKept = spectrumFromArrays(wavelength, flux, count, *input);
  return programOnGrid(*input, {true, partlyKept, 0, false, {}}, samples);
}

OrderBreak firstOrderBreak(const float* wavelength, const float* flux, std::size_t count) {
  long long last = -1;
  for (std::size_t i = 0; i < count; ++i) {
    if (!std::isfinite(wavelength[i]) || !std::isfinite(flux[i])) continue;
    // Equal neighbours are no fall. Wavelengths 3800, NaN, 3799 give {2, 0}: the NaN pair is
    // passed over, and both indices count in the caller's arrays.
    if (last >= 0 && wavelength[i] < wavelength[last]) {
      return {static_cast<long long>(i), last};
    }
    last = static_cast<long long>(i);
  }
  return {-1, -1};
}
