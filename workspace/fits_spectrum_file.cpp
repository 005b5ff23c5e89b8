#include "workspace/fits_spectrum_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cstring>
#include <string>
#include <vector>

#include "workspace/fits_spectrum.h"

bool fileStartsLikeFits(const char* path) {
  // Opened without waiting, and only a regular file is read: a pipe could block for ever.
  const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat status;
  char head[16];
  ssize_t got = -1;
  if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
    got = read(descriptor, head, sizeof head);
  }
  close(descriptor);
  return got > 0 && startsLikeFits(head, static_cast<std::size_t>(got));
}

int readFitsSpectrumFile(Workspace& ws, int slot, const char* path, HWND owner,
                         bool* convertedToAir) {
  assert(slot >= 0 && slot < kSlotCount && "slot index");
  std::vector<SpectrumPoint> samples;
  FitsReadInfo info;
  std::string reason;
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
  return slot;
}
