/*
 * Works on copies of a slot's points and writes the scaled fluxes back only once the whole
 * spectrum has been scaled.
 */
#include "app/continuum_command.h"

#include <string>
#include <vector>

#include "app/slot_arrays.h"
#include "typing/continuum_scale.h"

void scaleSlotToContinuum(Workspace& ws, int slot, HWND mainWindow, HWND plotWindow) {
  if (slot < 0 || slot >= kSlotCount) return;
  SpectrumSlot& s = ws.slots[slot];
  if (s.loaded != 1) return;
  std::vector<float> wavelength, flux, scaled;
  ownPointArrays(s, wavelength, flux);
  std::string why;
  // On refusal `why` completes the sentence "its spectrum ...", and the return comes before any
  // flux is changed.
  if (!scaleToContinuum(wavelength.data(), flux.data(), s.pointCount, scaled, why)) {
    const std::string text = "File " + std::to_string(slot + 1) +
                             " cannot be scaled to its continuum: its spectrum " + why + ".";
    MessageBoxA(mainWindow, text.c_str(), "Scale to continuum", MB_OK);
    return;
  }
  for (int j = 0; j < s.pointCount; ++j) setOwnFlux(s, j, scaled[j]);
  recomputeBounds(ws);
  fitView(ws);
  InvalidateRect(plotWindow, nullptr, TRUE);
}
