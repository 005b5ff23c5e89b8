#include "platform/qt/renderer.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <algorithm>

#include "platform/qt/app_instance.h"
#include "platform/qt/raster_surface.h"
#include "platform/qt/vector_surface.h"

namespace {

bool samePen(const PenState& a, const PenState& b) {
  return a.style == b.style && a.width == b.width && a.color == b.color && a.null == b.null;
}

// Solid one-pixel pens cover exactly the pixels the span covers.
bool mergeablePen(const PenState& pen) {
  return !pen.null && pen.style == PS_SOLID && pen.width <= 1;
}

bool isColumnLine(const DrawCommand& command, int column) {
  return command.op == DrawOp::LineTo && command.x1 == column && command.x2 == column;
}

// Pixel box that a command can touch, for skipping it when it lies outside the surface.
QRect reachOf(const DrawCommand& command) {
  const int grow = std::max(command.pen.width, 1);
  const int left = std::min(command.x1, command.x2), right = std::max(command.x1, command.x2);
  const int top = std::min(command.y1, command.y2), bottom = std::max(command.y1, command.y2);
  return QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-grow, -grow, grow, grow);
}

// Draws the lines commands[first .. end) that all lie in one column as one span. Each line
// covers its start up to but not including its end; consecutive lines join, so their union is
// one unbroken span (only the very last end can be left out, and then it lies at an extreme).
void drawColumnRun(RenderSurface& surface, const std::vector<DrawCommand>& commands, size_t first,
                   size_t end) {
  int top = 0, bottom = -1;
  bool any = false;
  for (size_t i = first; i < end; ++i) {
    const DrawCommand& segment = commands[i];
    if (segment.y1 == segment.y2) continue;
    const int low = segment.y2 > segment.y1 ? segment.y1 : segment.y2 + 1;
    const int high = segment.y2 > segment.y1 ? segment.y2 - 1 : segment.y1;
    top = any ? std::min(top, low) : low;
    bottom = any ? std::max(bottom, high) : high;
    any = true;
  }
  if (!any) return;
  const int column = commands[first].x1;
  if (surface.misses(QRect(column, top, 1, bottom - top + 1))) return;
  surface.verticalSpan(column, top, bottom, commands[first].pen);
}

void drawBox(RenderSurface& surface, const DrawCommand& command) {
  if (command.pen.null && command.brush == BrushKind::Null) return;
  DrawCommand ordered = command;
  ordered.x1 = std::min(command.x1, command.x2);
  ordered.x2 = std::max(command.x1, command.x2);
  ordered.y1 = std::min(command.y1, command.y2);
  ordered.y2 = std::max(command.y1, command.y2);
  if (surface.misses(QRect(QPoint(ordered.x1, ordered.y1), QPoint(ordered.x2, ordered.y2))
                         .adjusted(-command.pen.width, -command.pen.width, command.pen.width,
                                   command.pen.width))) {
    return;
  }
  if (command.op == DrawOp::Rectangle) {
    surface.rectangle(ordered);
  } else {
    surface.ellipse(ordered);
  }
}

}  // namespace

void renderDisplayList(RenderSurface& surface, const DisplayList& list, bool everySegment) {
  const std::vector<DrawCommand>& commands = list.commands;
  for (size_t i = 0; i < commands.size();) {
    const DrawCommand& command = commands[i];
    switch (command.op) {
      case DrawOp::MoveTo:
        break;
      case DrawOp::LineTo: {
        if (command.pen.null) break;
        if (!everySegment && mergeablePen(command.pen) && command.x1 == command.x2) {
          size_t end = i + 1;
          while (end < commands.size() && isColumnLine(commands[end], command.x1) &&
                 samePen(commands[end].pen, command.pen)) {
            ++end;
          }
          drawColumnRun(surface, commands, i, end);
          i = end;
          continue;
        }
        if (!surface.misses(reachOf(command))) surface.line(command);
        break;
      }
      case DrawOp::Rectangle:
      case DrawOp::Ellipse:
        drawBox(surface, command);
        break;
      case DrawOp::Text: {
        const FontState* font = list.fontOf(command);
        surface.text(command, fontForState(font), font != nullptr ? font->escapement : 0);
        break;
      }
    }
    ++i;
  }
}

QImage renderImage(const DisplayList& list, QColor background, bool everySegment) {
  ensureApplication();
  QImage image(std::max(list.width, 0), std::max(list.height, 0),
               QImage::Format_ARGB32_Premultiplied);
  image.fill(background);
  {
    RasterSurface surface(image, QPoint(0, 0));
    renderDisplayList(surface, list, everySegment);
  }
  return image;
}

QByteArray renderSvg(const DisplayList& list) {
  ensureApplication();
  QByteArray svg;
  QBuffer buffer(&svg);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(QSize(list.width, list.height));
  generator.setViewBox(QRect(0, 0, list.width, list.height));
  generator.setTitle("KORVA plot");
  {
    QPainter painter(&generator);
    VectorSurface surface(painter);
    renderDisplayList(surface, list, false);
  }
  // The generator states the size in millimetres from its resolution; the picture is measured
  // in pixels, so say so in the root element.
  static const QRegularExpression rootSize(R"(<svg width="[^"]*" height="[^"]*")");
  QString text = QString::fromUtf8(svg);
  text.replace(rootSize,
               QString(R"(<svg width="%1" height="%2")").arg(list.width).arg(list.height));
  return text.toUtf8();
}
