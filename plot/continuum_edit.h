// Mouse edits of the continuum of a pending rectification, keeping its wavelengths ascending.
#pragma once

#include "workspace/workspace.h"

// Inserts (wavelength, flux), with `ownFlux` the flux less slot 0's stacking raise, first when
// it lies below the first point, else between the first neighbours k - 1 and k with
// w[k - 1] <= wavelength < w[k] (so after a point of equal wavelength), else at the end.
// Returns false and changes nothing when the continuum already holds kMaxContinuumPoints points.
bool insertContinuumPoint(ContinuumPoints& continuum, float wavelengthAngstrom, float flux,
                          float ownFlux);

// Removes point `index` (0 .. count - 1), moving the later points down by one.
void removeContinuumPoint(ContinuumPoints& continuum, int index);
