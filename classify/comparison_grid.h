// The common wavelength grid of the automatic classification and the fixed arrays a run works in.
#pragma once

#include "workspace/workspace.h"

constexpr float kGridStartAngstrom = 3800.0f;
constexpr float kGridEndAngstrom = 4610.0f;
constexpr float kGridStepAngstrom = 0.5f;
constexpr int kGridPointCount = 1621;  // 3800 to 4610 in steps of 0.5, both ends included

// Grid samples: the grid itself, the one sample beyond it, and the 20 more the lag search reads.
constexpr int kGridSampleCapacity = 4000;
constexpr int kMaxLag = 20;                    // grid samples either way, 10 angstrom
constexpr int kSkippedDifferenceSamples = 20;  // the first 10 angstrom, left out of the difference

// A spectrum read for comparison holds as many points as a slot.
constexpr int kMaxComparisonPoints = kMaxPoints;

// One spectrum read for comparison: wavelengths and fluxes apart, index-aligned from 0.
struct ComparisonSpectrum {
  int count;                               // points stored, 0 .. kMaxComparisonPoints
  float wavelength[kMaxComparisonPoints];  // angstrom, in file order
  float flux[kMaxComparisonPoints];        // file units
};

// A spectrum's flux at each grid point: sample k stands for 3800 + 0.5 k angstrom.
struct GridSamples {
  float value[kGridSampleCapacity];
};
