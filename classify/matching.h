// Aligning a standard with the program spectrum on the grid and measuring how far they differ.
#pragma once

#include "classify/comparison_grid.h"

// A standard's best alignment with the program spectrum and the difference there.
struct StandardMatch {
  int lag;    // findBestLag's lag
  float rms;  // rmsDifference at that lag, to the bit
};

// The shift L of -kMaxLag .. kMaxLag grid samples (program sample k against standard sample
// k + L) whose sum of squared differences over program samples 0 .. n - 1, accumulated in
// single precision, is smallest; the more negative lag wins a tie. Standard samples up to
// n - 1 + kMaxLag are read (n <= kGridSampleCapacity - kMaxLag). Always a lag in range: when
// no sum is below 100000 the smallest still wins, and when none is finite the lag is 0.
int findBestLag(const GridSamples& program, const GridSamples& standard, int n);

// The root-mean-square difference at lag L: the single-precision sum of squared differences
// over program samples 20 .. n - 1, divided by n (not by the number of terms). 0 when there
// are no terms.
float rmsDifference(const GridSamples& program, const GridSamples& standard, int n, int lag);

// findBestLag and rmsDifference at its lag, the same bits as the two calls; where the vector
// units are wide enough, in one pass, the difference sums of every lag riding along with the
// search's.
StandardMatch matchStandard(const GridSamples& program, const GridSamples& standard, int n);
