#include "processing/accept.h"

#include <cstdio>

#include "processing/continuum.h"
#include "processing/normalization.h"
#include "workspace/slot_commands.h"
#include "workspace/spectrum_file.h"

namespace {

void refuse(HWND owner, const char* text) {
  MessageBoxA(owner, text, "Accept", MB_OK);
}

// Offers the save dialog for slot 0 and writes it to the chosen name; cancelling writes nothing.
// A failed write has been explained by the writer's box; the dialog then comes back with the
// failed name in it, so that the result, already applied, can still be saved elsewhere.
void offerToSave(const Workspace& ws, Shell& shell) {
  shell.fileNameBuffer[0] = '\0';
  OPENFILENAMEA dialog = spectrumFileDialog(shell.mainWindow, shell.fileNameBuffer);
  while (GetSaveFileNameA(&dialog)) {
    if (writeSpectrumFile(ws, shell.fileNameBuffer, shell.mainWindow)) return;
  }
}

}  // namespace

void acceptCommand(Workspace& ws, Shell& shell) {
  if (ws.rectifyMode) {
    if (ws.continuum.count < 2) {
      refuse(shell.mainWindow,
             "The continuum has fewer than two points, so File 1 was not divided.\n"
             "Add continuum points with left clicks in the plot.");
      return;
    }
    divideOwnByContinuum(ws.slots[0], ws.continuum);
    ws.rectifyMode = 0;
  } else if (ws.normalizeMode) {
    if (!normalizationLevelUsable(ws)) {
      char text[256];
      std::snprintf(text, sizeof text,
                    "File 1 was not divided: its normalisation level %g is 0, not finite, or "
                    "so small that fluxes would overflow.\n"
                    "Pick another point with a left click in the plot.",
                    normalizationOwnLevel(ws));
      refuse(shell.mainWindow, text);
      return;
    }
    divideByNormalizationLevel(ws);
    ws.normalizeMode = 0;
    recomputeBounds(ws);
    fitView(ws);
  } else {
    return;
  }
  InvalidateRect(shell.plotWindow, nullptr, TRUE);
  offerToSave(ws, shell);
}
