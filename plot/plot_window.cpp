/*
 * Routes the plot window's messages to the paint and pointer code, handing the latter the shared
 * workspace and plot state, and runs the copy by forcing one paint with copyPending set.
 */
#include "plot/plot_window.h"

#include "plot/plot_mouse.h"
#include "plot/plot_paint.h"
#include "plot/plot_state.h"
#include "workspace/workspace.h"

namespace {

POINT pointerOf(LPARAM lParam) {
  // The signed macros keep positions left of or above the window negative: a low word of 0xFFFF is
  // -1, not 65535.
  return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

}  // namespace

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
    case WM_MOUSEMOVE:
      onPlotMouseMove(window, theWorkspace, thePlotState, pointerOf(lParam));
      return 0;
    case WM_LBUTTONDOWN:
      onPlotLeftDown(window, theWorkspace, thePlotState, pointerOf(lParam));
      return 0;
    case WM_RBUTTONDOWN:
      onPlotRightDown(window, theWorkspace, thePlotState, pointerOf(lParam));
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

void copyPlotToClipboard(HWND plotWindow) {
  theWorkspace.copyPending = 1;
  InvalidateRect(plotWindow, nullptr, TRUE);
  SendMessageA(plotWindow, WM_PAINT, 0, 0);
  // The picture paint validated the window without drawing on it and left the plot size at 400 x
  // 300; this screen paint restores both.
  InvalidateRect(plotWindow, nullptr, TRUE);
}
