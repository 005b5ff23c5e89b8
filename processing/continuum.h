// The continuum of a rectification: a polyline through the local maxima of a spectrum, thinned
// until no point lies below the chord of its neighbours, and the division of a spectrum by it.
#pragma once

#include "workspace/workspace.h"

// The most local maxima a spectrum of kMaxPoints points can have: every other interior point.
constexpr int kMaxLocalMaxima = (kMaxPoints - 1) / 2;

// Fills `continuum` from the first `pointCount` points of `points` (ascending wavelengths): the
// local maxima (a strict rise, then no rise), thinned by passes of chords against the list's
// neighbours; a point on its neighbours' chord is dropped by the first pass only. Both end maxima
// stay. Fewer than two local maxima leave the continuum empty (count 0). A thinned list longer
// than the continuum holds is cut to kMaxContinuumPoints entries spread evenly over it, both
// ends kept. Neighbours at one wavelength form no slope: their chord stands at the higher of
// their fluxes. The continuum's ownFlux is the points' flux, and its flux that of the same
// points of `shown` (the points as displayed; null: `points` themselves). Uses fixed work areas
// on the stack; allocates nothing.
void buildContinuum(const SpectrumPoint* points, int pointCount, ContinuumPoints& continuum,
                    const SpectrumPoint* shown = nullptr);

// Divides in place the flux of each of the first `pointCount` points by the continuum at its
// wavelength: the segment holding it, or the first or last segment extended outwards. Where a
// segment has no width the continuum is extended flat from its end point. A point whose quotient
// would not be a finite float (a continuum value of 0, or one so small the quotient overflows)
// keeps its flux. A continuum of fewer than two points changes nothing.
void divideByContinuum(SpectrumPoint* points, int pointCount, const ContinuumPoints& continuum);

// divideByContinuum of the slot's own points by the continuum's own fluxes; each quotient is
// displayed raised by the slot's stackRaise.
void divideOwnByContinuum(SpectrumSlot& slot, const ContinuumPoints& continuum);
