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
