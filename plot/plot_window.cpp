#include "plot/plot_window.h"

#include "plot/plot_paint.h"
#include "plot/plot_state.h"
#include "workspace/workspace.h"

LRESULT CALLBACK PlotProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      thePlotState.bandAnchor = {0, 0};
      thePlotState.bandCorner = {0, 0};
      thePlotState.readoutWavelength = 0.0f;
      thePlotState.readoutFlux = 0.0f;
      return 0;
    case WM_PAINT:
      paintPlot(window);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

void copyPlotToClipboard(HWND plotWindow) {
  theWorkspace.copyPending = 1;
  InvalidateRect(plotWindow, nullptr, TRUE);
  SendMessageA(plotWindow, WM_PAINT, 0, 0);
  InvalidateRect(plotWindow, nullptr, TRUE);
}
