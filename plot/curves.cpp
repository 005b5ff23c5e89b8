/*
 * Strokes the plot's data through GDI, first turning wavelengths and fluxes into pixels with the
 * mapping of the view. Polylines rest on the device context's current position, which MoveToEx
 * sets and LineTo advances. A pen selected here stays selected on return, so the caller must
 * select another before deleting it.
 */
#include "plot/curves.h"

#include <algorithm>

#include "plot/symbols.h"

void drawCurve(const PlotPaint& paint, const ViewWindow& view, const SpectrumSlot& spectrum,
               int symbolKind, bool symbolsOn, HPEN pen) {
  const int count = std::clamp(spectrum.pointCount, 0, kMaxPoints);
  if (count == 0) return;
  HDC dc = paint.dc;
  const ViewWindow v = view;  // a local copy: the drawing calls cannot change it
  const int w = paint.width;
  const int h = paint.height;
  const double boxLeft = 0.05 * w;
  const double boxRight = 0.95 * w;
  const double boxTop = 0.12 * h;
  const double boxBottom = 0.875 * h;
  SelectObject(dc, pen);
  // Points are mapped a chunk at a time before any of them is drawn, so that the divisions of
  // the mapping overlap instead of each waiting for the drawing call before it.
  constexpr int kChunk = 256;
  int xs[kChunk];
  int ys[kChunk];
  const SpectrumPoint* points = spectrum.plotPoints;
  const double scale = fluxScale(v);
  for (int start = 0; start < count; start += kChunk) {
    // 600 points go through in chunks of 256, 256 and 88.
    const int n = std::min(kChunk, count - start);
    for (int k = 0; k < n; ++k) {
      xs[k] = curveWavelengthToX(v, w, points[start + k].wavelength);
      ys[k] = scaledFluxToY(v, h, points[start + k].flux, scale);
    }
    for (int k = 0; k < n; ++k) {
      const int x = xs[k];
      const int y = ys[k];
      // True only for the spectrum's first point, not for the first of each chunk, so the curve
      // runs on across chunk boundaries.
      if (start + k == 0) {
        MoveToEx(dc, x, y, nullptr);
        if (symbolsOn) drawSymbol(dc, x, y, symbolKind);
      } else if (x > boxLeft && x < boxRight && y > boxTop && y < boxBottom) {
        // Only the end point decides: at a width of 1000 and a height inside the box, a step from
        // x 40 to 60 is drawn whole, one from 940 to 960 not at all.
        LineTo(dc, x, y);
        if (symbolsOn) drawSymbol(dc, x, y, symbolKind);
      } else {
        MoveToEx(dc, x, y, nullptr);
      }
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
  // The level line is already drawn by now, so an index outside the clamped count costs only the
  // circle.
  if (ws.normalizeIndex < 0 || ws.normalizeIndex >= std::clamp(slot0.pointCount, 0, kMaxPoints)) {
    return;
  }
  const SpectrumPoint& picked = slot0.plotPoints[ws.normalizeIndex];
  drawSymbol(paint.dc, wavelengthToX(ws.view, paint.width, picked.wavelength),
             fluxToY(ws.view, paint.height, picked.flux), 1);
}

void drawZoomBand(const PlotPaint& paint, const PlotState& state, HPEN pen) {
  SelectObject(paint.dc, pen);
  // Rectangle also fills its inside with the brush selected in the device context, so the curves
  // show through the band only with a hollow brush.
  Rectangle(paint.dc, state.bandAnchor.x, state.bandAnchor.y, state.bandCorner.x,
            state.bandCorner.y);
}
