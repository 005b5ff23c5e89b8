// The squared differences of a program spectrum and a standard, summed for every lag of the
// search: the inner loop of the classification, done on the vector units.
#pragma once

#include "classify/comparison_grid.h"

constexpr int kLagCount = 2 * kMaxLag + 1;  // lags -20 .. +20

// The two sums the classification needs at every lag L, index L + kMaxLag.
struct LagSums {
  float search[kLagCount];      // over k = 0 .. n - 1 with k + L >= 0: the lag search's sums
  float difference[kLagCount];  // over k = 20 .. n - 1: the root-mean-square difference's sums
  bool hasDifference;           // difference holds them; where the vector units are too narrow to
                                // carry them cheaply it is all 0 and false
};

// The sums of (program[k] - standard[k + L]) squared (the difference sums only where
// hasDifference), each term rounded to float and added in single precision in k ascending,
// unfused: the figures of a plain loop to the bit. Reads program[0 .. n - 1] and
// standard[0 .. n - 1 + 20]. Runs on the widest vectors the processor has.
void accumulateLagSums(const float* program, const float* standard, int n, LagSums& sums);

// The same on vectors of `lanes` lags: 16 (needs AVX-512F), 8 (needs AVX) or 4, so that every
// width can be checked on one machine. Whether the processor has the units is the caller's care.
void accumulateLagSumsInLanes(int lanes, const float* program, const float* standard, int n,
                              LagSums& sums);
