// Preparing a spectrum for typing: resampled onto the log grid at a radial velocity, divided by a
// pseudo-continuum, broadened, and its shift against a template found by cross-correlation.
#pragma once

#include <vector>

// A spectrum on the log grid.
struct GridSpectrum {
  std::vector<float> value;  // kTypingPixels samples (flux, or flux over continuum)
  std::vector<char> valid;   // 1 where the input covers the sample with a positive finite flux
};

// Samples the spectrum (wavelengths ascending, angstrom) at each grid wavelength Doppler-shifted by
// rvKms (positive: receding), linearly between the input's points. Samples outside the input, or
// next to a flux that is not positive and finite, are marked invalid with value 0.
GridSpectrum resampleToGrid(const float* wavelength, const float* flux, int count, double rvKms);

// Divides the valid samples by a pseudo-continuum: a polynomial of degree 5 in ln(wavelength)
// fitted to ln(flux) again and again, each time keeping only the samples above 0.5 standard
// deviations below the fit (and not 3 above it), so the fit rides on the line-free tops. On the
// log of the flux it follows the steep slopes of hot and of M stars alike; at this degree it
// cannot follow a Balmer wing or a molecular band. The result is near 1 in the continuum, and a
// spectrum times any constant gives the same result. Invalid samples are left at 0.
void divideByContinuum(GridSpectrum& spectrum);

// Convolves `values` in place with a Gaussian of the given FWHM in angstrom (taken at 4200
// angstrom), the ends held flat. A FWHM of 0 or less leaves them as they are.
void broadenSpectrum(std::vector<float>& values, double fwhmAngstrom);

// The shift of `spectrum` against `reference` (both divided by their continuum), in km/s, from the
// peak of their cross-correlation over +-510 km/s, refined by a parabola through the peak.
double crossCorrelationRvKms(const GridSpectrum& spectrum, const std::vector<float>& reference);
