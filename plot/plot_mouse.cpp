/*
 * Turns pointer movements and presses into changes of the view, the continuum and the
 * normalisation pick. A left press consults mouseScaleState first: 1 starts a band, 2 ends it and
 * returns the state to 0, and otherwise the pending mode gets the press. Pixels become data
 * through ws.view and the plot size left by the last paint.
 */
#include "plot/plot_mouse.h"

#include <algorithm>

#include "plot/catalogue_layer.h"
#include "plot/continuum_edit.h"
#include "plot/hit_test.h"
#include "plot/mouse_zoom.h"

namespace {

constexpr int kReadoutWidth = 95;
constexpr int kReadoutHeight = 45;

void repaint(HWND window) {
  InvalidateRect(window, nullptr, TRUE);
}

void showReadoutOf(PlotState& state, const ViewWindow& view, POINT pixel) {
  // At plotWidth 400, column 200 gives (200 - 20) / 360 = 0.5, the middle of the wavelength span.
  state.readoutWavelength = xToWavelength(view, state.plotWidth, pixel.x);
  state.readoutFlux = yToFlux(view, state.plotHeight, pixel.y);
}

void startBand(PlotState& state, Workspace& ws, POINT click) {
  SetCursor(LoadCursorA(nullptr, IDC_CROSS));
  ws.mouseScaleState = 2;
  state.bandAnchor = clampToDataArea(click, state.plotWidth, state.plotHeight);
}

// The band is the one the last pointer movement left; where this press lies is not read.
void endBand(HWND window, PlotState& state, Workspace& ws) {
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  ws.mouseScaleState = 0;
  ReleaseCapture();
  const POINT a = state.bandAnchor;
  const POINT b = state.bandCorner;
  // Sorted so that the anchor is the lower left and the corner the upper right, whichever way the
  // drag went: (300, 80) and (120, 200) become (120, 200) and (300, 80). Pixel y grows downwards,
  // so the larger y is the lower flux.
  state.bandAnchor = {std::min(a.x, b.x), std::max(a.y, b.y)};
  state.bandCorner = {std::max(a.x, b.x), std::min(a.y, b.y)};
  ws.view =
      viewFromBand(ws.view, state.bandAnchor, state.bandCorner, state.plotWidth, state.plotHeight);
  repaint(window);
}

}  // namespace

RECT readoutRect(int width) {
  return {width - kReadoutWidth, 0, width, kReadoutHeight};
}

void onPlotMouseMove(HWND window, Workspace& ws, PlotState& state, POINT pointer) {
  if (ws.mouseScaleState == 2) {
    state.bandCorner = clampToDataArea(pointer, state.plotWidth, state.plotHeight);
    repaint(window);
    return;
  }
  state.bandCorner = pointer;
  showReadoutOf(state, ws.view, pointer);
  const RECT readout = readoutRect(state.plotWidth);
  InvalidateRect(window, &readout, TRUE);
}

void onPlotLeftDown(HWND window, Workspace& ws, PlotState& state, POINT click) {
  if (ws.mouseScaleState == 1) {
    startBand(state, ws, click);
  } else if (ws.mouseScaleState == 2) {
    endBand(window, state, ws);
  } else if (ws.rectifyMode) {
    state.bandCorner = click;
    showReadoutOf(state, ws.view, click);
    // The click lies on the displayed scale, which includes the slot's raise. Accept divides the
    // unraised points, so both values are stored: a click at 1.5 with a raise of 0.2 has an own
    // flux of 1.3.
    const double ownFlux = state.readoutFlux - ws.slots[0].stackRaise;
    insertContinuumPoint(ws.continuum, state.readoutWavelength, state.readoutFlux,
                         static_cast<float>(ownFlux));
    repaint(window);
  } else if (ws.normalizeMode) {
    state.bandAnchor = click;
    const SpectrumSlot& slot0 = ws.slots[0];
    const int hit = firstSpectrumPointHit(ws.view, state.plotWidth, state.plotHeight,
                                          slot0.plotPoints, slot0.pointCount, click);
    // A miss keeps the earlier pick.
    if (hit >= 0) {
      ws.normalizeIndex = hit;
      ws.normalizeLevel = slot0.plotPoints[hit].flux;
    }
    repaint(window);
  }
}

void onPlotRightDown(HWND window, Workspace& ws, PlotState& state, POINT click) {
  if (ws.rectifyMode) {
    state.bandAnchor = click;
    const int hit =
        firstContinuumPointHit(ws.view, state.plotWidth, state.plotHeight, ws.continuum, click);
    if (hit < 0) return;
    removeContinuumPoint(ws.continuum, hit);
    repaint(window);
  } else if (ws.lineOverlayOn == 1) {
    if (LineHelpProc help = lineHelpProc()) help(window);
  }
}
