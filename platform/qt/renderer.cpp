#include "platform/qt/renderer.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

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

// True when the box left .. right, top .. bottom grown by `grow` pixels on every side lies wholly
// outside `bounds`. Wide arithmetic: recorded coordinates may sit at the ends of the int range.
bool outside(const PixelBounds& bounds, int left, int top, int right, int bottom, int grow) {
  const std::int64_t g = grow;
  return std::int64_t{right} + g < bounds.left || std::int64_t{left} - g > bounds.right ||
         std::int64_t{bottom} + g < bounds.top || std::int64_t{top} - g > bounds.bottom ||
         bounds.right < bounds.left || bounds.bottom < bounds.top;
}

// Draws the run of lines that starts with commands[first] and stays in its column with its pen
// as the one span it covers, and returns the index after the run. Each line covers its start up
// to but not including its end; consecutive lines join, so their union is one unbroken span
// (only the very last end can be left out, and then it lies at an extreme).
size_t drawColumnRun(RenderSurface& surface, const PixelBounds& bounds,
                     const std::vector<DrawCommand>& commands, size_t first) {
  const DrawCommand& start = commands[first];
  const int column = start.x1;
  int top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::min();
  size_t end = first;
  do {
    const DrawCommand& segment = commands[end];
    if (segment.y1 < segment.y2) {
      top = std::min(top, segment.y1);
      bottom = std::max(bottom, segment.y2 - 1);
    } else if (segment.y1 > segment.y2) {
      top = std::min(top, segment.y2 + 1);
      bottom = std::max(bottom, segment.y1);
    }
    ++end;
  } while (end < commands.size() && isColumnLine(commands[end], column) &&
           samePen(commands[end].pen, start.pen));
  if (top <= bottom && !outside(bounds, column, top, column, bottom, 0)) {
    surface.verticalSpan(column, top, bottom, start.pen);
  }
  return end;
}

// Larger ellipses, only ever made by wild coordinates, are left out rather than drawn wrong.
constexpr std::int64_t kLargestEllipse = 1 << 24;

void drawBox(RenderSurface& surface, const PixelBounds& bounds, const DrawCommand& command) {
  if (command.pen.null && command.brush == BrushKind::Null) return;
  DrawCommand ordered = command;
  ordered.x1 = std::min(command.x1, command.x2);
  ordered.x2 = std::max(command.x1, command.x2);
  ordered.y1 = std::min(command.y1, command.y2);
  ordered.y2 = std::max(command.y1, command.y2);
  if (outside(bounds, ordered.x1, ordered.y1, ordered.x2, ordered.y2, command.pen.width)) return;
  if (command.op == DrawOp::Rectangle) {
    // Edges beyond the visible area (by more than the pen reaches) stay invisible when pulled in
    // to just outside it, and the surfaces then never compute sizes near the ends of the int range.
    const std::int64_t margin = std::int64_t{std::max(command.pen.width, 1)} + 2;
    auto pull = [](int value, std::int64_t low, std::int64_t high) {
      return static_cast<int>(std::clamp<std::int64_t>(value, low, high));
    };
    ordered.x1 = pull(ordered.x1, bounds.left - margin, bounds.right + margin);
    ordered.x2 = pull(ordered.x2, bounds.left - margin, bounds.right + margin);
    ordered.y1 = pull(ordered.y1, bounds.top - margin, bounds.bottom + margin);
    ordered.y2 = pull(ordered.y2, bounds.top - margin, bounds.bottom + margin);
    surface.rectangle(ordered);
  } else if (std::int64_t{ordered.x2} - ordered.x1 <= kLargestEllipse &&
             std::int64_t{ordered.y2} - ordered.y1 <= kLargestEllipse) {
    surface.ellipse(ordered);
  }
}

}  // namespace

void renderDisplayList(RenderSurface& surface, const DisplayList& list, bool everySegment) {
  const std::vector<DrawCommand>& commands = list.commands;
  const PixelBounds bounds = surface.visibleBounds();
  for (size_t i = 0; i < commands.size();) {
    const DrawCommand& command = commands[i];
    switch (command.op) {
      case DrawOp::MoveTo:
        break;
      case DrawOp::LineTo: {
        if (command.pen.null) break;
        if (!everySegment && mergeablePen(command.pen) && command.x1 == command.x2) {
          i = drawColumnRun(surface, bounds, commands, i);
          continue;
        }
        if (!outside(bounds, std::min(command.x1, command.x2), std::min(command.y1, command.y2),
                     std::max(command.x1, command.x2), std::max(command.y1, command.y2),
                     std::max(command.pen.width, 1))) {
          surface.line(command);
        }
        break;
      }
      case DrawOp::Rectangle:
      case DrawOp::Ellipse:
        drawBox(surface, bounds, command);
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

void renderOnto(QImage& image, const DisplayList& list, bool everySegment) {
  ensureApplication();
  RasterSurface surface(image, QPoint(0, 0));
  renderDisplayList(surface, list, everySegment);
}

QImage renderImage(const DisplayList& list, QColor background, bool everySegment) {
  QImage image(std::max(list.width, 0), std::max(list.height, 0),
               QImage::Format_ARGB32_Premultiplied);
  image.fill(background);
  renderOnto(image, list, everySegment);
  return image;
}

QByteArray renderPictureSvg(const DisplayList& list, const QRect& frame) {
  ensureApplication();
  QByteArray svg;
  QBuffer buffer(&svg);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(frame.size());
  generator.setViewBox(frame);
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
               QString(R"(<svg width="%1" height="%2")").arg(frame.width()).arg(frame.height()));
  return text.toUtf8();
}

namespace {

// Grows `bounds` to hold the box left .. right, top .. bottom (inclusive).
void include(QRect& bounds, std::int64_t left, std::int64_t top, std::int64_t right,
             std::int64_t bottom, const QRect& limit) {
  left = std::max<std::int64_t>(left, limit.left());
  top = std::max<std::int64_t>(top, limit.top());
  right = std::min<std::int64_t>(right, limit.right());
  bottom = std::min<std::int64_t>(bottom, limit.bottom());
  if (left > right || top > bottom) return;
  const QRect box(QPoint(static_cast<int>(left), static_cast<int>(top)),
                  QPoint(static_cast<int>(right), static_cast<int>(bottom)));
  bounds = bounds.isEmpty() ? box : bounds.united(box);
}

// The cell of a text turned by its escapement about its reference point.
QRectF textCell(const DrawCommand& command, const QFont& font, int escapement) {
  const QFontMetrics metrics(font);
  const QString text = textFromBytes(command.text.data(), static_cast<int>(command.text.size()));
  QTransform turn;
  turn.translate(command.x1, command.y1);
  turn.rotate(-escapement / 10.0);
  return turn.mapRect(QRectF(0, 0, metrics.horizontalAdvance(text), metrics.height()));
}

}  // namespace

QRect pictureFrame(const DisplayList& list) {
  ensureApplication();
  const QRect layout(0, 0, list.width, list.height);
  const QRect limit = layout.adjusted(-list.width, -list.height, list.width, list.height);
  QRect bounds;
  for (const DrawCommand& command : list.commands) {
    // A wide pen reaches half its width beyond the geometry on every side.
    const std::int64_t reach = std::max(command.pen.width, 1) / 2;
    switch (command.op) {
      case DrawOp::MoveTo:
        break;
      case DrawOp::LineTo: {
        if (command.pen.null || (command.x1 == command.x2 && command.y1 == command.y2)) break;
        // The end is not covered: along the longer axis the line stops one pixel short of it.
        std::int64_t endX = command.x2, endY = command.y2;
        const std::int64_t dx = endX - command.x1, dy = endY - command.y1;
        if (std::llabs(dx) >= std::llabs(dy)) {
          endX -= dx > 0 ? 1 : -1;
        } else {
          endY -= dy > 0 ? 1 : -1;
        }
        include(bounds, std::min<std::int64_t>(command.x1, endX) - reach,
                std::min<std::int64_t>(command.y1, endY) - reach,
                std::max<std::int64_t>(command.x1, endX) + reach,
                std::max<std::int64_t>(command.y1, endY) + reach, limit);
        break;
      }
      case DrawOp::Rectangle:
      case DrawOp::Ellipse: {
        if (command.pen.null && command.brush == BrushKind::Null) break;
        const std::int64_t left = std::min(command.x1, command.x2);
        const std::int64_t right = std::max(command.x1, command.x2);
        const std::int64_t top = std::min(command.y1, command.y2);
        const std::int64_t bottom = std::max(command.y1, command.y2);
        if (right == left || bottom == top) break;
        include(bounds, left - reach, top - reach, right - 1 + reach, bottom - 1 + reach, limit);
        break;
      }
      case DrawOp::Text: {
        if (command.text.empty()) break;
        const FontState* font = list.fontOf(command);
        const QRectF cell =
            textCell(command, fontForState(font), font != nullptr ? font->escapement : 0);
        include(bounds, static_cast<std::int64_t>(std::floor(cell.left())),
                static_cast<std::int64_t>(std::floor(cell.top())),
                static_cast<std::int64_t>(std::ceil(cell.right())) - 1,
                static_cast<std::int64_t>(std::ceil(cell.bottom())) - 1, limit);
        break;
      }
    }
  }
  return bounds.isEmpty() ? layout : bounds;
}

QImage renderPictureImage(const DisplayList& list, const QRect& frame, QColor background) {
  ensureApplication();
  QImage image(frame.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(background);
  RasterSurface surface(image, frame.topLeft());
  renderDisplayList(surface, list, false);
  return image;
}
