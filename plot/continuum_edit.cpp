#include "plot/continuum_edit.h"

#include <algorithm>
#include <cassert>

bool insertContinuumPoint(ContinuumPoints& continuum, float wavelengthAngstrom, float flux,
                          float ownFlux) {
  const int count = std::clamp(continuum.count, 0, kMaxContinuumPoints);
  if (count >= kMaxContinuumPoints) return false;
  float* wavelengths = continuum.wavelength;
  // Scanned rather than bisected: a continuum from a spectrum out of order is not sorted, and
  // the point still goes after the first one at or below it that a greater one follows.
  int at = count;
  if (count > 0 && wavelengthAngstrom < wavelengths[0]) {
    at = 0;
  } else {
    for (int k = 1; k < count; ++k) {
      if (wavelengths[k - 1] <= wavelengthAngstrom && wavelengthAngstrom < wavelengths[k]) {
        at = k;
        break;
      }
    }
  }
  std::copy_backward(wavelengths + at, wavelengths + count, wavelengths + count + 1);
  std::copy_backward(continuum.flux + at, continuum.flux + count, continuum.flux + count + 1);
  std::copy_backward(continuum.ownFlux + at, continuum.ownFlux + count,
                     continuum.ownFlux + count + 1);
  wavelengths[at] = wavelengthAngstrom;
  continuum.flux[at] = flux;
  continuum.ownFlux[at] = ownFlux;
  continuum.count = count + 1;
  return true;
}

void removeContinuumPoint(ContinuumPoints& continuum, int index) {
  assert(index >= 0 && index < continuum.count && "continuum index");
  std::copy(continuum.wavelength + index + 1, continuum.wavelength + continuum.count,
            continuum.wavelength + index);
  std::copy(continuum.flux + index + 1, continuum.flux + continuum.count, continuum.flux + index);
  std::copy(continuum.ownFlux + index + 1, continuum.ownFlux + continuum.count,
            continuum.ownFlux + index);
  --continuum.count;
}
