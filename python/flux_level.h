// How the flux level of a program spectrum stands to the standards': the figures are
// root-mean-square differences of the fluxes as they are, so a spectrum in other units than its
// standards (raw counts, erg/s/cm2/A) gets figures that rank nothing, and at 1e18 they overflow.
// (A stand-in until the classification carries such a check of its own.)
#pragma once

#include "classify/comparison_grid.h"
#include "python/prepared_list.h"

// The widest factor either way between the program's median flux and the nearest standard's for
// which the figures still rank standards by shape rather than by level.
constexpr double kComparableLevelFactor = 3.0;

struct FluxLevel {
  double ratio;     // the program's median flux over the standard's nearest to it; NaN: none
  bool comparable;  // the ratio lies within kComparableLevelFactor either way, or is NaN
};

// The level (median) of the first n grid samples of `program` (n >= 1) against the level of the
// compared standard of `list` nearest to it by ratio: standards of every temperature lie far
// apart in level, and a program spectrum needs to be comparable with those of its own.
FluxLevel programFluxLevel(const GridSamples& program, int n, const PreparedList& list);
