// The noise of a raw spectrum, estimated from the spectrum itself: in blocks of 50 A, the
// DER_SNR estimate (1.482602 / sqrt(6) times the median of |2 f(i) - f(i-2) - f(i+2)|, Stoehr et
// al. 2008) over the block's median flux, so it holds for any flux units and continuum slope.
#pragma once

#include <vector>

// The relative noise (noise over the local flux level) of each grid sample's block: 0 where it
// cannot be told (a block of fewer than 8 usable points takes the value of the whole range, and
// a range of fewer than 8 gives 0); kNoiseFloorRelative where the block's median flux is not
// positive (the block lies at the noise floor).
std::vector<float> relativeNoiseOnGrid(const float* wavelength, const float* flux, int count);

inline constexpr float kNoiseFloorRelative = 10.0f;  // a block whose median flux is <= 0
inline constexpr double kMaxSnr = 1000.0;           // the S/N reported for a noiseless input

// The typical signal to noise per input point: 1 over the median relative noise of the valid
// samples, at most kMaxSnr.
double snrOf(const std::vector<float>& relativeNoise, const std::vector<char>& valid);

// Whether the non-positive flux at point i is the noise of a faint stretch, not a fault: it lies
// within 4 standard deviations (1.4826 x the median absolute deviation) of the median of the 51
// points around it.
bool isNoiseFloorSample(const float* flux, int count, int i);
