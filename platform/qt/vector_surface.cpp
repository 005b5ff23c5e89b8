/*
 * Draws display-list commands through a QPainter as lines, rectangles, ellipses and text. The
 * painter is borrowed and must outlive the surface. Its pen and brush carry over between calls, so
 * each shape method sets what it depends on.
 */
#include "platform/qt/vector_surface.h"

#include <limits>

// Pixel (x, y) of the list is the unit square from (x, y); lines run through pixel centres.
VectorSurface::VectorSurface(QPainter& painter) : painter_(painter) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
}

// A picture keeps everything, also what lies beyond its frame.
PixelBounds VectorSurface::visibleBounds() const {
  return {std::numeric_limits<int>::min(), std::numeric_limits<int>::min(),
          std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
}

void VectorSurface::line(const DrawCommand& command) {
  if (command.x1 == command.x2 && command.y1 == command.y2) return;
  painter_.setPen(qtPenFor(command.pen));
  painter_.drawLine(QPointF(command.x1 + 0.5, command.y1 + 0.5),
                    QPointF(command.x2 + 0.5, command.y2 + 0.5));
}

void VectorSurface::verticalSpan(int x, int top, int bottom, const PenState& pen) {
  painter_.setPen(qtPenFor(pen));
  // `bottom` is the last pixel covered, so the line ends at that pixel's lower edge: top 3 and
  // bottom 5 run from 3 to 6, three pixels.
  painter_.drawLine(QPointF(x + 0.5, top), QPointF(x + 0.5, bottom + 1.0));
}

void VectorSurface::rectangle(const DrawCommand& command) {
  const int width = command.x2 - command.x1, height = command.y2 - command.y1;
  if (width <= 0 || height <= 0) return;
  if (command.brush != BrushKind::Null) {
    painter_.fillRect(QRectF(command.x1, command.y1, width, height), qtBrushFor(command.brush));
  }
  if (!command.pen.null) {
    painter_.setPen(qtPenFor(command.pen));
    painter_.setBrush(Qt::NoBrush);
    // x2 and y2 lie just outside the box, and the outline runs through the centres of its border
    // pixels. With x1 = 2 and x2 = 6 the fill spans 2 to 6 and the outline 2.5 to 5.5, so a
    // one-pixel pen stays inside the fill.
    painter_.drawRect(QRectF(command.x1 + 0.5, command.y1 + 0.5, width - 1, height - 1));
  }
}

void VectorSurface::ellipse(const DrawCommand& command) {
  const int width = command.x2 - command.x1, height = command.y2 - command.y1;
  if (width <= 0 || height <= 0) return;
  // The pen has to be switched off explicitly, or the one left by an earlier command would outline
  // the ellipse.
  painter_.setPen(command.pen.null ? QPen(Qt::NoPen) : qtPenFor(command.pen));
  painter_.setBrush(qtBrushFor(command.brush));
  painter_.drawEllipse(QRectF(command.x1 + 0.5, command.y1 + 0.5, width - 1, height - 1));
}

void VectorSurface::text(const DrawCommand& command, const QFont& font, int escapement) {
  paintText(painter_, QPointF(0, 0), command, font, escapement);
}
