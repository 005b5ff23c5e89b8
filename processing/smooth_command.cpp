#include "processing/smooth_command.h"

#include <cassert>

#include "processing/fft_smooth.h"
#include "workspace/command_ids.h"

namespace {

// The work area of one smoothing: the series, its zero padding and its transform. Kept out of
// the stack, as it is large, and shared, as only one smoothing runs at a time.
float smoothArea[kSmoothAreaSize];

// Smooths the fluxes of points[0 .. count - 1] in place at `width` samples.
void smoothFluxes(SpectrumPoint* points, int count, float width) {
  for (int j = 0; j < count; ++j) smoothArea[j] = points[j].flux;
  fftSmooth(smoothArea, count, width);
  for (int j = 0; j < count; ++j) points[j].flux = smoothArea[j];
}

}  // namespace

void smoothSlot(Workspace& ws, int slot) {
  assert(slot >= 0 && slot < kSlotCount && "slot index");
  SpectrumSlot& s = ws.slots[slot];
  const float width = static_cast<float>(ws.smoothWidth);
  smoothFluxes(s.plotPoints, s.pointCount, width);
  // Unraised, the own points are the displayed ones; raised, they are smoothed on their own, as
  // the raise may have rounded away their detail in the displayed ones.
  if (s.stackRaise == 0.0) {
    for (int j = 0; j < s.pointCount; ++j) s.ownPoints[j].flux = s.plotPoints[j].flux;
  } else {
    smoothFluxes(s.ownPoints, s.pointCount, width);
  }
}

void smoothCommand(Workspace& ws, Shell& shell, int command) {
  smoothSlot(ws, command - slotButtonId(0, 6));
  InvalidateRect(shell.plotWindow, nullptr, TRUE);
}
