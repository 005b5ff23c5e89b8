#include "processing/smooth_command.h"

#include <cassert>

#include "processing/fft_smooth.h"
#include "workspace/command_ids.h"

namespace {

// The work area of one smoothing: the series, its zero padding and its transform. Kept out of
// the stack, as it is large, and shared, as only one smoothing runs at a time.
float smoothArea[kSmoothAreaSize];

}  // namespace

void smoothSlot(Workspace& ws, int slot) {
  assert(slot >= 0 && slot < kSlotCount && "slot index");
  SpectrumSlot& s = ws.slots[slot];
  for (int j = 0; j < s.pointCount; ++j) smoothArea[j] = s.plotPoints[j].flux;
  fftSmooth(smoothArea, s.pointCount, static_cast<float>(ws.smoothWidth));
  for (int j = 0; j < s.pointCount; ++j) s.plotPoints[j].flux = smoothArea[j];
}

void smoothCommand(Workspace& ws, Shell& shell, int command) {
  smoothSlot(ws, command - slotButtonId(0, 6));
  InvalidateRect(shell.plotWindow, nullptr, TRUE);
}
