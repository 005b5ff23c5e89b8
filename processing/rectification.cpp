#include "processing/rectification.h"

#include "processing/continuum.h"

void rectifyCommand(Workspace& ws, HWND mainWindow, HWND plotWindow) {
  if (ws.rectifyMode) {
    ws.rectifyMode = 0;
    InvalidateRect(plotWindow, nullptr, TRUE);
    return;
  }
  ws.rectifyMode = 1;
  ws.normalizeMode = 0;
  // Found from the own fluxes, which a stacking raise cannot round into ties; drawn and edited
  // at the displayed ones.
  const SpectrumSlot& slot0 = ws.slots[0];
  buildContinuum(slot0.ownPoints, slot0.pointCount, ws.continuum, slot0.plotPoints);
  InvalidateRect(plotWindow, nullptr, TRUE);
  if (ws.continuum.count < 2) {
    MessageBoxA(mainWindow,
                "File 1 has fewer than two local maxima, so no continuum could be drawn "
                "through them.\nAdd continuum points with left clicks in the plot.",
                "Rectify", MB_OK);
  }
}
