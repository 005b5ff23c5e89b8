/*
 * Connects the FITS reader to a workspace slot and to the user. The file is read into a local
 * vector first, and the slot is written only after that read has succeeded and any overflow
 * warning has been closed, so a failed read leaves the slot as it was.
 */
#include "workspace/fits_spectrum_file.h"

#include <cassert>
#include <cstring>
#include <string>
#include <vector>

#include "workspace/fits_spectrum.h"

int readFitsSpectrumFile(Workspace& ws, int slot, const char* path, HWND owner,
                         bool* convertedToAir) {
  assert(slot >= 0 && slot < kSlotCount && "slot index");
  std::vector<SpectrumPoint> samples;
  FitsReadInfo info;
  std::string reason;
  // The limit of kMaxPoints given here also bounds the memcpy into the slot below.
  if (!readFitsSpectrum(path, samples, kMaxPoints, info, reason)) {
    const std::string text = std::string(path) + "\nis not a spectrum that can be read: " + reason;
    MessageBoxA(owner, text.c_str(), "Read Error!", MB_OK);
    return -1;
  }
  // Told before the slot changes, as for text files: the plot may repaint under the box.
  if (info.overflowed) {
    const std::string text = std::string(path) + "\nholds more than " + std::to_string(kMaxPoints) +
                             " samples; only the first " + std::to_string(kMaxPoints) +
                             " were read.";
    MessageBoxA(owner, text.c_str(), "Read Warning", MB_OK);
  }
  SpectrumSlot& target = ws.slots[slot];
  std::memcpy(target.sourcePoints, samples.data(), sizeof(SpectrumPoint) * samples.size());
  target.pointCount = static_cast<int>(samples.size());
  target.loaded = 1;
  if (convertedToAir != nullptr) *convertedToAir = info.convertedToAir;
  // Slot 0 is a success too, so callers must test for a negative result, not for zero.
  return slot;
}
