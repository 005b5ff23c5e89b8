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
  buildContinuum(ws.slots[0].plotPoints, ws.slots[0].pointCount, ws.continuum);
  InvalidateRect(plotWindow, nullptr, TRUE);
  if (ws.continuum.count < 2) {
    MessageBoxA(mainWindow,
                "File 1 has fewer than two local maxima, so no continuum could be drawn "
                "through them.\nAdd continuum points with left clicks in the plot.",
                "Rectify", MB_OK);
  }
}
