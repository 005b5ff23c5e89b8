// Which point a click picks: the first within 5 pixels, strictly, mapped as marks are.
#pragma once

#include "platform/winapi.h"
#include "workspace/workspace.h"

// True when the point (wavelength, flux) maps to within 5 pixels of `click`, strictly, on a
// W x H plot of `view` (wavelengthToX and fluxToY).
bool hitsPoint(const ViewWindow& view, int width, int height, double wavelengthAngstrom,
               double flux, POINT click);

// Index of the first of `count` spectrum points that `click` hits, or -1: the first, not the
// nearest.
int firstSpectrumPointHit(const ViewWindow& view, int width, int height,
                          const SpectrumPoint* points, int count, POINT click);

// Index of the first continuum point that `click` hits, or -1.
int firstContinuumPointHit(const ViewWindow& view, int width, int height,
                           const ContinuumPoints& continuum, POINT click);
