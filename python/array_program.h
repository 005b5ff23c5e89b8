// A program spectrum handed over as arrays rather than as a file, put on the classification
// grid as the reader's points of a file would be.
#pragma once

#include <cstddef>

#include "classify/classification_run.h"

// Puts the `count` points (wavelength[i], flux[i]) onto the grid into `samples`, taking them as
// the classification takes a file's data lines: pairs that are not both finite are left out,
// and the rest kept as the reader keeps a file's points (cut tells whether part was not).
ProgramOnGrid programFromArrays(const float* wavelength, const float* flux, std::size_t count,
                                GridSamples& samples);
