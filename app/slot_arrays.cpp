/*
 * Splits a slot's points into two parallel arrays, resized to its point count and overwriting what
 * they held.
 */
#include "app/slot_arrays.h"

void ownPointArrays(const SpectrumSlot& slot, std::vector<float>& wavelength,
                    std::vector<float>& flux) {
  wavelength.resize(slot.pointCount);
  flux.resize(slot.pointCount);
  for (int i = 0; i < slot.pointCount; ++i) {
    wavelength[i] = slot.ownPoints[i].wavelength;
    flux[i] = slot.ownPoints[i].flux;
  }
}
