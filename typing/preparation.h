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
// rvKms (positive: receding), linearly between the input's points. Samples outside the input,
// next to a flux that is not positive and finite, or inside a gap between input points (a step
// more than four times the input's median step: pixels a mask left out) are marked invalid with
// value 0.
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

// A noise of the kind the spectrum carries, as it comes out on the grid: a fixed pseudo-random
// draw of white noise of unit variance at each input point (wavelengths ascending, angstrom), sampled as
// resampleToGrid samples the flux at rvKms, times `relativeNoise` of each grid sample. The
// resolution trials measure with it how much noise each broadening takes away.
std::vector<float> simulatedNoiseOnGrid(const float* wavelength, int count, double rvKms,
                                        const std::vector<float>& relativeNoise);

inline constexpr int kRvSearchSamples = 14;     // the cross-correlation's reach, grid samples
inline constexpr double kRvSearchKms = 504.0;  // the same in km/s

struct CrossCorrelation {
  double rvKms = 0.0;  // the shift found, km/s (positive: the spectrum is redshifted)
};

// The shift of `spectrum` against `reference` (kTypingPixels values; both divided by their
// continuum) from the peak of their cross-correlation over +-reachSamples grid samples, refined
// by a parabola through the peak (at the last lag either way when the peak lies beyond).
CrossCorrelation crossCorrelate(const GridSpectrum& spectrum, const float* reference,
                                int reachSamples = kRvSearchSamples);
