#include "plot/legend.h"

#include <cstring>

#include "plot/plot_state.h"
#include "plot/symbols.h"

namespace {

// Length of a slot label, never reading past its buffer.
int labelLength(const SpectrumSlot& slot) {
  return static_cast<int>(strnlen(slot.label, sizeof slot.label));
}

// Length of a label cut before its last '.', if it has one.
int labelLengthWithoutExtension(const SpectrumSlot& slot) {
  // "a.b.dat" is cut to "a.b"; ".dat" gives length 0, and the caller then draws no text.
  const int length = labelLength(slot);
  for (int i = length - 1; i >= 0; --i) {
    if (slot.label[i] == '.') return i;
  }
  return length;
}

int legendLeft(const PlotPaint& paint) {
  return truncToInt(0.95 * paint.width - 200);
}

int legendTop(const PlotPaint& paint, const Workspace& ws) {
  // At height 800 with three slots this is 700 - 60 - 10 = 630, so the box ends at 690, 10 pixels
  // above the axis.
  return truncToInt(0.875 * paint.height - 20 * ws.loadedCount - 10);
}

}  // namespace

bool legendBesideCurves(const Workspace& ws) {
  return ws.stackOffset > 0.09;
}

void drawLegendBox(const PlotPaint& paint, const Workspace& ws) {
  SelectObject(paint.dc, GetStockObject(paint.blackScreen ? WHITE_PEN : BLACK_PEN));
  const int left = legendLeft(paint);
  const int top = legendTop(paint, ws);
  Rectangle(paint.dc, left, top, left + 200, top + 20 * ws.loadedCount);
}

void drawLegendEntry(const PlotPaint& paint, const Workspace& ws, int slot, int row, HPEN slotPen) {
  const SpectrumSlot& spectrum = ws.slots[slot];
  if (legendBesideCurves(ws)) {
    if (ws.view.ySpan == 0) return;
    const int x = truncToInt(0.95 * paint.width - 100);
    // The raise the curve was stacked with (row x offset at its last rebuild), not the offset
    // now: an offset changed since, or undone to, has not moved the curve; in the view's unit.
    const double raise = spectrum.stackRaise * fluxScale(ws.view);
    const int y =
        truncToInt(0.875 * paint.height -
                   (10 * (raise + 1) - ws.view.yOrigin) / ws.view.ySpan * 0.75 * paint.height - 18);
    const int length = labelLengthWithoutExtension(spectrum);
    if (length > 0) TextOutA(paint.dc, x, y, spectrum.label, length);
    return;
  }
  SelectObject(paint.dc, slotPen);
  const int left = legendLeft(paint);
  const int rowTop = legendTop(paint, ws) + 20 * (ws.loadedCount - row - 1);
  const int length = labelLength(spectrum);
  if (length > 0) TextOutA(paint.dc, left + 4, rowTop + 2, spectrum.label, length);
  const int y = rowTop + 10;
  for (int i = 0; i < 5; ++i) {
    const int x = truncToInt(0.95 * paint.width - 5 - 8 * i);
    if (i == 0) {
      MoveToEx(paint.dc, x, y, nullptr);
    } else {
      LineTo(paint.dc, x, y);
    }
    if (ws.symbolsOn) drawSymbol(paint.dc, x, y, slot);
  }
}
