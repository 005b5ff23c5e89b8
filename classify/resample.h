// Putting a spectrum onto the classification grid by linear interpolation.
#pragma once

#include "classify/comparison_grid.h"

// Which samples resampleToGrid computed from the spectrum.
struct GridCoverage {
  int gridCount;      // grid points from the start not beyond the last wavelength; -1 if none
  int firstComputed;  // first sample computed from the spectrum
  int lastComputed;   // last one: the index equal to gridCount (half a step beyond the last
                      // wavelength); -1 when nothing was computed
};

// Resamples the n points (x ascending, n >= 2) onto the grid start, start + step, ... <= end
// (step > 0): counts the grid points, trims the end back to the last wavelength, and computes
// samples firstComputed .. gridCount, each from the first bracket x[j - 1] < m <= x[j] found
// forward of the previous one (or from the previous bracket again). Every other sample of
// `samples` is set to the nearest computed one, so that what a comparison reads depends on this
// spectrum alone; with nothing computed all are 0. Sample indices beyond kGridSampleCapacity - 1
// are not computed.
GridCoverage resampleToGrid(const float* x, const float* y, int n, GridSamples& samples,
                            float start, float end, float step);
