// The difference spectrum: slots 0 and 1 brought to common wavelengths and subtracted into
// slot 2.
#pragma once

#include "workspace/slot_commands.h"
#include "workspace/workspace.h"

// The flux at `wavelength` on the line through the segment of points[0 .. count - 1] (ascending
// wavelengths) that holds it: the segment before the first point from index 1 on whose wavelength
// is above it, or the last segment. The first and last segments extend beyond the ends. A single
// point gives its own flux everywhere, no point 0. A segment of two points at one wavelength has
// no slope: it gives the flux of its point on the wavelength's side (the first for a wavelength
// below it, else the second).
float interpolateFlux(const SpectrumPoint* points, float wavelength, int count);

// Slot 2 becomes grid minus other, point by point at the grid's displayed wavelengths: the grid
// slot is the one of slots 0 and 1 with fewer points (slot 0 on a tie) and gives its file
// fluxes lifted by stackOffset; the other gives its displayed fluxes, interpolated. All three
// point arrays of slot 2 hold the result, so later rebuilds keep it; slot 2 is then raised by
// nothing (stackRaise 0) until the next rebuild stacks it. Marks slot 2 loaded, recounts
// loadedCount and labels slot 2 "delta"; bounds and view stay as they are.
void makeDifference(Workspace& ws);
