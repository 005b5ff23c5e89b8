/*
 * Collects the finite pairs in a temporary buffer and resamples them onto the classification grid,
 * stopping early with a failure code when too few points or grid samples remain.
 */
#include "python/array_program.h"

#include <cmath>
#include <memory>

#include "classify/resample.h"

ProgramOnGrid programFromArrays(const float* wavelength, const float* flux, std::size_t count,
                                GridSamples& samples) {
  ProgramOnGrid result{RunFailure::None, false, 0, {true, false, 0, false, {}}};
  // Allocated without initialisation, so count must be zeroed before the loop reads it.
  const auto points = std::make_unique_for_overwrite<ComparisonSpectrum>();
  points->count = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!std::isfinite(wavelength[i]) || !std::isfinite(flux[i])) continue;
    // Tested only once another finite pair turns up, so exactly kMaxComparisonPoints finite pairs
    // do not count as cut.
    if (points->count == kMaxComparisonPoints) {
      result.cut = true;
      break;
    }
    points->wavelength[points->count] = wavelength[i];
    points->flux[points->count] = flux[i];
    ++points->count;
  }
  if (points->count < 2) {
    result.failure = RunFailure::InputTooShort;
    return result;
  }
  const GridCoverage coverage =
      resampleToGrid(points->wavelength, points->flux, points->count, samples,
                     kGridStartAngstrom, kGridEndAngstrom, kGridStepAngstrom);
  // On this failure gridCount stays 0, while cut keeps what the loop found.
  if (coverage.lastComputed < 0 || coverage.gridCount < kMinProgramGridCount) {
    result.failure = RunFailure::InputOutsideGrid;
    return result;
  }
  result.gridCount = coverage.gridCount;
  return result;
}
