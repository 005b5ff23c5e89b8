// Whether a program spectrum's fluxes are in the units of its standards. A raw flux-calibrated
// spectrum (about 1e-14) or one in counts, compared with normalised standards, differs from every
// standard by about that standard's own level, so the faintest standard "wins" with figures that
// look like a result; only the levels themselves tell.
#pragma once

#include <string>

#include "classify/comparison_grid.h"

// How far beyond the standards' own levels a normalised program spectrum may still lie. Below:
// a cool star normalised on a peak beyond the grid lies far under a list of hot standards.
// Above: a peak set to 1 leaves little room over the brightest normalised standard; a hot star
// scaled to a mean of 1 over a wider range reaches a few times it in the blue. Other units lie
// orders of magnitude away: 1e-14 when flux-calibrated, thousands in counts.
constexpr float kFluxLevelBelowTolerance = 100.0f;
constexpr float kFluxLevelAboveTolerance = 10.0f;

// A spectrum's flux level on the grid: the median of |sample| over samples 0 .. count - 1
// (count clamped to 1 .. kGridPointCount), not-a-number samples left out; NaN when all are.
float gridFluxLevel(const GridSamples& samples, int count);

// The levels of the standards a program spectrum was compared with.
struct FluxRange {
  float lowest = 0.0f;   // the faintest standard's level, in its file units
  float highest = 0.0f;  // the brightest one's
  bool empty = true;     // no standard has been added
};

// Widens `range` to hold `level`; a level that is not finite is left out.
void includeFluxLevel(FluxRange& range, float level);

// What the program spectrum's level says against the standards' levels.
struct FluxLevelCheck {
  bool outOfLine = false;     // its level lies beyond the tolerances around their range
  bool tooHigh = false;       // above it, rather than below
  float programLevel = 0.0f;  // gridFluxLevel of the program's n samples, when outOfLine
  FluxRange standards;        // as given
};

// Checks the program samples 0 .. n - 1 against `standards`: out of line when more than half of
// them lie below lowest / kFluxLevelBelowTolerance or more than half above highest *
// kFluxLevelAboveTolerance (that is, when their median does). An empty range passes anything.
// Cheap where it passes: one count over the samples.
FluxLevelCheck checkFluxLevel(const GridSamples& program, int n, const FluxRange& standards);

// The reason an out-of-line check gives, for any front end to put after "its" or "the program
// spectrum's": "flux level, 5.67e-14 (the median between 3800 and 4610 angstrom), lies far
// below the standards' levels (0.0262 to 1.01)".
std::string fluxLevelReason(const FluxLevelCheck& check);
