// What the renderer draws on: a raster image (screen, PNG, test pixels) or a vector painter
// (SVG). Coordinates are the display list's; both follow the drawing surface's pixel rules.
#pragma once

#include <QFont>
#include <QPainter>
#include <QRect>

#include "platform/display_list.h"

// Inclusive pixel bounds in list coordinates; empty when right < left or bottom < top.
struct PixelBounds {
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;
};

class RenderSurface {
 public:
  virtual ~RenderSurface() = default;
  // The pixels that can show: whatever is drawn wholly outside them may be skipped.
  virtual PixelBounds visibleBounds() const = 0;
  // A line from (x1, y1) to (x2, y2), the end pixel not covered.
  virtual void line(const DrawCommand& command) = 0;
  // Pixels top .. bottom (inclusive) of column x, in the pen's colour.
  virtual void verticalSpan(int x, int top, int bottom, const PenState& pen) = 0;
  // Rectangle and ellipse in the box x1 .. x2 - 1, y1 .. y2 - 1 (already ordered).
  virtual void rectangle(const DrawCommand& command) = 0;
  virtual void ellipse(const DrawCommand& command) = 0;
  // Text with its cell's top-left at (x1, y1), turned by the font's escapement.
  virtual void text(const DrawCommand& command, const QFont& font, int escapement) = 0;
};

// The QFont for a recorded font (null: the default font), sized by its cell height.
QFont fontForState(const FontState* state);

// Colour of a COLORREF.
inline QColor colorOf(COLORREF color) {
  return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

// Qt pen for a recorded pen that is not null: one pixel wide for widths 0 and 1.
QPen qtPenFor(const PenState& pen);

// Qt brush for a recorded brush; no brush for the null one.
inline QBrush qtBrushFor(BrushKind brush) {
  switch (brush) {
    case BrushKind::Black:
      return QBrush(Qt::black);
    case BrushKind::White:
      return QBrush(Qt::white);
    case BrushKind::Null:
      break;
  }
  return QBrush(Qt::NoBrush);
}

// Draws one text command on a painter whose coordinates are the list's shifted by `offset`.
void paintText(QPainter& painter, QPointF offset, const DrawCommand& command, const QFont& font,
               int escapement);
