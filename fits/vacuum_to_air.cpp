#include "fits/vacuum_to_air.h"

double vacuumToAirAngstrom(double vacuumAngstrom) {
  // Negated so that NaN also returns here. From 2000 up, sigmaSquared is at most 25, short of the
  // zero denominator at 41.
  if (!(vacuumAngstrom >= kShortestAirWavelengthAngstrom)) return vacuumAngstrom;
  // The vacuum wavenumber in inverse micrometres, squared.
  const double sigma = 1e4 / vacuumAngstrom;
  const double sigmaSquared = sigma * sigma;
  const double refractiveIndex =
      1.0 + 6.4328e-5 + 2.94981e-2 / (146.0 - sigmaSquared) + 2.5540e-4 / (41.0 - sigmaSquared);
  return vacuumAngstrom / refractiveIndex;
}
