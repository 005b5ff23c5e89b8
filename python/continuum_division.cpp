/*
 * Resamples a spectrum onto the typing grid, divides it there in place and copies the grid into
 * the caller's vectors.
 */
#include "python/continuum_division.h"

#include <limits>

#include "typing/log_grid.h"
#include "typing/preparation.h"

void divideByPseudoContinuum(const float* wavelength, const float* flux, int count,
                             std::vector<float>& gridWavelength, std::vector<float>& gridFlux) {
  GridSpectrum grid = resampleToGrid(wavelength, flux, count, 0.0);
  divideByContinuum(grid);
  gridWavelength.resize(kTypingPixels);
  gridFlux.resize(kTypingPixels);
  for (int i = 0; i < kTypingPixels; ++i) {
    gridWavelength[i] = static_cast<float>(typingWavelength(i));
    // Invalid pixels keep their place as NaN, so index i means the same wavelength in both
    // vectors.
    gridFlux[i] = grid.valid[i] ? grid.value[i] : std::numeric_limits<float>::quiet_NaN();
  }
}
