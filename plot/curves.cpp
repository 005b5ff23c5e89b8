#include "plot/curves.h"

#include <algorithm>

#include "plot/symbols.h"

void drawCurve(const PlotPaint& paint, const ViewWindow& view, const SpectrumSlot& spectrum,
               int symbolKind, bool symbolsOn, HPEN pen) {
  const int count = std::clamp(spectrum.pointCount, 0, kMaxPoints);
  if (count == 0) return;
  HDC dc = paint.dc;
  const int w = paint.width;
  const int h = paint.height;
  const double boxLeft = 0.05 * w;
  const double boxRight = 0.95 * w;
  const double boxTop = 0.12 * h;
  const double boxBottom = 0.875 * h;
  SelectObject(dc, pen);
  const SpectrumPoint* points = spectrum.plotPoints;
  int x = curveWavelengthToX(view, w, points[0].wavelength);
  int y = fluxToY(view, h, points[0].flux);
  MoveToEx(dc, x, y, nullptr);
  if (symbolsOn) drawSymbol(dc, x, y, symbolKind);
  for (int i = 1; i < count; ++i) {
    x = curveWavelengthToX(view, w, points[i].wavelength);
    y = fluxToY(view, h, points[i].flux);
    if (x > boxLeft && x < boxRight && y > boxTop && y < boxBottom) {
      LineTo(dc, x, y);
      if (symbolsOn) drawSymbol(dc, x, y, symbolKind);
    } else {
      MoveToEx(dc, x, y, nullptr);
    }
  }
}

void drawContinuum(const PlotPaint& paint, const ViewWindow& view, const ContinuumPoints& continuum,
                   HPEN pen) {
  const int count = std::clamp(continuum.count, 0, kMaxContinuumPoints);
  if (count == 0) return;
  SelectObject(paint.dc, pen);
  for (int i = 0; i < count; ++i) {
    const int x = wavelengthToX(view, paint.width, continuum.wavelength[i]);
    const int y = fluxToY(view, paint.height, continuum.flux[i]);
    if (i == 0) {
      MoveToEx(paint.dc, x, y, nullptr);
    } else {
      LineTo(paint.dc, x, y);
    }
    drawSymbol(paint.dc, x, y, 1);
  }
}

void drawNormalization(const PlotPaint& paint, const Workspace& ws, HPEN pen) {
  SelectObject(paint.dc, pen);
  const int y = fluxToY(ws.view, paint.height, ws.normalizeLevel);
  MoveToEx(paint.dc, truncToInt(0.05 * paint.width), y, nullptr);
  LineTo(paint.dc, truncToInt(0.95 * paint.width), y);
  const SpectrumSlot& slot0 = ws.slots[0];
  if (ws.normalizeIndex < 0 || ws.normalizeIndex >= std::clamp(slot0.pointCount, 0, kMaxPoints)) {
    return;
  }
  const SpectrumPoint& picked = slot0.plotPoints[ws.normalizeIndex];
  drawSymbol(paint.dc, wavelengthToX(ws.view, paint.width, picked.wavelength),
             fluxToY(ws.view, paint.height, picked.flux), 1);
}

void drawZoomBand(const PlotPaint& paint, const PlotState& state, HPEN pen) {
  SelectObject(paint.dc, pen);
  Rectangle(paint.dc, state.bandAnchor.x, state.bandAnchor.y, state.bandCorner.x,
            state.bandCorner.y);
}
