// A spectrum handed over as arrays rather than as a file, kept and put on the classification
// grid as the reader's points of a file would be.
#pragma once

#include <cstddef>

#include "classify/classification_run.h"

// Stores the `count` points (wavelength[i], flux[i]) into `into` as the classification stores a
// file's data lines: pairs that are not both finite are left out, and the rest kept as the reader
// keeps a file's points. Returns whether part of the spectrum was not kept.
bool spectrumFromArrays(const float* wavelength, const float* flux, std::size_t count,
                        ComparisonSpectrum& into);

// The same points put onto the grid into `samples`, as prepareProgram puts a file's.
ProgramOnGrid programFromArrays(const float* wavelength, const float* flux, std::size_t count,
                                GridSamples& samples);

// Where the wavelengths of the pairs that are kept (both finite) first fall.
struct OrderBreak {
  long long at;      // the first kept point whose wavelength is below the kept one before it; -1
                     // when they never fall
  long long before;  // that kept point before it; -1 with `at`
};

// The first fall among the `count` points: a grid made of shuffled points is a wrong spectrum,
// so callers refuse one that falls rather than compare it.
OrderBreak firstOrderBreak(const float* wavelength, const float* flux, std::size_t count);
