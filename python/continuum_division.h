// A spectrum prepared as the typing engine prepares its inputs, for a classification of spectra
// whose flux level the standards' cannot be compared with: on the engine's log grid (3800 to
// 4610 angstrom) and divided by its pseudo-continuum, so that its level is near 1 whatever its
// units.
#pragma once

#include <vector>

// The `count` points (wavelengths ascending, angstrom) resampled onto the typing grid and divided
// by their pseudo-continuum: `wavelength` gets the grid, `flux` the divided flux, NaN where the
// input gives no valid sample there.
void divideByPseudoContinuum(const float* wavelength, const float* flux, int count,
                             std::vector<float>& gridWavelength, std::vector<float>& gridFlux);
