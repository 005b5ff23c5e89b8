/*
 * Draws display-list commands into an image on two paths: shapes with a solid pen at most one
 * pixel wide, or with no pen, are written straight into pixel memory, while other pens and all
 * text go through a QPainter made on first need. Callers use list coordinates throughout; origin_
 * shifts them to image pixels and clip_ bounds the direct writes. The pixel pointer is taken once,
 * before that painter exists, and both paths then write to the same image, which must outlive the
 * surface.
 */
#include "platform/qt/raster_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

quint32 pixelOf(COLORREF color) {
  // COLORREF keeps red in its lowest byte, the image pixel keeps blue there, so the channels are
  // reordered under a full alpha: RGB(1, 2, 3) becomes 0xFF010203.
  return 0xFF000000u | (static_cast<quint32>(GetRValue(color)) << 16) |
         (static_cast<quint32>(GetGValue(color)) << 8) | static_cast<quint32>(GetBValue(color));
}

// The pixel a brush that is not null fills with.
quint32 brushPixelOf(BrushKind brush) {
  return brush == BrushKind::Black ? 0xFF000000u : 0xFFFFFFFFu;
}

// Pens that the pixel writer draws itself: solid and one pixel wide.
bool isPixelPen(const PenState& pen) {
  // The null flag is not looked at here and has to be tested separately.
  return pen.style == PS_SOLID && pen.width <= 1;
}

}  // namespace

RasterSurface::RasterSurface(QImage& image, QPoint origin)
    : image_(image),
      bits_(image.bits()),
      bytesPerLine_(image.bytesPerLine()),
      origin_(origin),
      clip_(origin, image.size()) {}

RasterSurface::~RasterSurface() = default;

QPainter& RasterSurface::painter() {
  if (!painter_) {
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    // List point origin_ lands on image pixel (0, 0), so painter calls take list coordinates
    // unchanged.
    painter_->translate(-origin_);
  }
  return *painter_;
}

PixelBounds RasterSurface::visibleBounds() const {
  return {clip_.left(), clip_.top(), clip_.right(), clip_.bottom()};
}

void RasterSurface::fill(int left, int top, int right, int bottom, quint32 pixel) {
  // Both ends are inclusive, and so are QRect's right() and bottom(). Clamping comes before any
  // address is formed, which keeps the row offsets inside the image.
  left = std::max(left, clip_.left());
  right = std::min(right, clip_.right());
  top = std::max(top, clip_.top());
  bottom = std::min(bottom, clip_.bottom());
  if (left > right || top > bottom) return;  // wholly beside the clip
  for (int y = top; y <= bottom; ++y) {
    auto* row = reinterpret_cast<quint32*>(bits_ + (y - origin_.y()) * bytesPerLine_);
    std::fill(row + (left - origin_.x()), row + (right - origin_.x() + 1), pixel);
  }
}

void RasterSurface::verticalSpan(int x, int top, int bottom, const PenState& pen) {
  if (x < clip_.left() || x > clip_.right()) return;
  top = std::max(top, clip_.top());
  bottom = std::min(bottom, clip_.bottom());
  if (top > bottom) return;
  const quint32 pixel = pixelOf(pen.color);
  uchar* at = bits_ + (top - origin_.y()) * bytesPerLine_ + (x - origin_.x()) * 4;
  for (int y = top; y <= bottom; ++y, at += bytesPerLine_) *reinterpret_cast<quint32*>(at) = pixel;
}

// Steps pixel by pixel from the start along the longer axis; the shorter axis follows the ideal
// line rounded to the nearest pixel. Only the steps whose long-axis position lies in the image
// are visited, each computed exactly, so huge coordinates cost nothing.
void RasterSurface::line(const DrawCommand& command) {
  if (!isPixelPen(command.pen)) {
    // With round caps Qt would still leave a dot for a line without length; the pixel path below
    // draws nothing for it either.
    if (command.x1 == command.x2 && command.y1 == command.y2) return;
    painter().setPen(qtPenFor(command.pen));
    painter().drawLine(QPoint(command.x1, command.y1), QPoint(command.x2, command.y2));
    return;
  }
  const std::int64_t dx = std::int64_t{command.x2} - command.x1;
  const std::int64_t dy = std::int64_t{command.y2} - command.y1;
  // On a tie x is the longer axis, so an exact diagonal steps along x.
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const std::int64_t steps = xMajor ? std::llabs(dx) : std::llabs(dy);
  if (steps == 0) return;
  const std::int64_t minorDelta = xMajor ? std::llabs(dy) : std::llabs(dx);
  const std::int64_t majorStart = xMajor ? command.x1 : command.y1;
  const std::int64_t minorStart = xMajor ? command.y1 : command.x1;
  const int majorSign = (xMajor ? dx : dy) > 0 ? 1 : -1;
  const int minorSign = (xMajor ? dy : dx) >= 0 ? 1 : -1;
  const std::int64_t majorLow = xMajor ? clip_.left() : clip_.top();
  const std::int64_t majorHigh = xMajor ? clip_.right() : clip_.bottom();
  const std::int64_t minorLow = xMajor ? clip_.top() : clip_.left();
  const std::int64_t minorHigh = xMajor ? clip_.bottom() : clip_.right();

  // A step number is the distance travelled along the longer axis, so the clip's edges become step
  // numbers: from x = -5 going right, with a clip of 0 to 99, first is 5 and last is 104. Going
  // the other way, the two edges swap roles.
  std::int64_t first = majorSign > 0 ? majorLow - majorStart : majorStart - majorHigh;
  std::int64_t last = majorSign > 0 ? majorHigh - majorStart : majorStart - majorLow;
  first = std::max<std::int64_t>(first, 0);
  // Stopping at steps - 1 leaves the end pixel uncovered.
  last = std::min<std::int64_t>(last, steps - 1);
  if (first > last) return;

  // minor offset at step i = floor((2 i minorDelta + steps) / (2 steps)), kept as quotient and
  // remainder so each further step is two additions.
  const std::int64_t divisor = 2 * steps;
  // Both factors can come close to 2^32, so twice their product may not fit in 64 bits.
  const unsigned __int128 numerator = static_cast<unsigned __int128>(2) *
                                          static_cast<std::uint64_t>(first) *
                                          static_cast<std::uint64_t>(minorDelta) +
                                      static_cast<std::uint64_t>(steps);
  std::int64_t quotient =
      static_cast<std::int64_t>(numerator / static_cast<std::uint64_t>(divisor));
  std::int64_t remainder =
      static_cast<std::int64_t>(numerator % static_cast<std::uint64_t>(divisor));
  const quint32 pixel = pixelOf(command.pen.color);
  for (std::int64_t i = first; i <= last; ++i) {
    const std::int64_t major = majorStart + majorSign * i;
    const std::int64_t minor = minorStart + minorSign * quotient;
    // The step range bounds only the longer axis, so the shorter one is tested for each pixel. A
    // pixel that fails still has to advance the remainder below.
    if (minor >= minorLow && minor <= minorHigh) {
      const std::int64_t x = xMajor ? major : minor;
      const std::int64_t y = xMajor ? minor : major;
      reinterpret_cast<quint32*>(bits_ + (y - origin_.y()) * bytesPerLine_)[x - origin_.x()] =
          pixel;
    }
    // From (0, 0) to (4, 2) the divisor is 8 and the remainder starts at 4 and grows by 4, giving
    // y = 0, 1, 1, 2. One carry per step is enough because minorDelta never exceeds steps.
    remainder += 2 * minorDelta;
    if (remainder >= divisor) {
      remainder -= divisor;
      ++quotient;
    }
  }
}

void RasterSurface::rectangle(const DrawCommand& command) {
  // x2 and y2 are exclusive: a box from 0 to 4 covers pixels 0 to 3, and one with equal edges
  // covers none.
  const int left = command.x1, top = command.y1, right = command.x2 - 1, bottom = command.y2 - 1;
  if (right < left || bottom < top) return;
  const bool outlined = !command.pen.null;
  if (outlined && !isPixelPen(command.pen)) {
    QPainter& p = painter();
    p.setPen(qtPenFor(command.pen));
    p.setBrush(qtBrushFor(command.brush));
    // Qt strokes the far edge at left + width, so the width is one less than the pixel count to
    // put it on column right.
    p.drawRect(QRect(left, top, right - left, bottom - top));
    return;
  }
  if (command.brush != BrushKind::Null) {
    const quint32 fillPixel = brushPixelOf(command.brush);
    if (outlined) {
      // The fill stays inside the outline; in a box two pixels wide its ends cross and fill draws
      // nothing.
      fill(left + 1, top + 1, right - 1, bottom - 1, fillPixel);
    } else {
      fill(left, top, right, bottom, fillPixel);
    }
  }
  if (outlined) {
    const quint32 penPixel = pixelOf(command.pen.color);
    fill(left, top, right, top, penPixel);
    fill(left, bottom, right, bottom, penPixel);
    fill(left, top, left, bottom, penPixel);
    fill(right, top, right, bottom, penPixel);
  }
}

void RasterSurface::ellipse(const DrawCommand& command) {
  const int width = command.x2 - command.x1, height = command.y2 - command.y1;
  if (width <= 0 || height <= 0) return;
  if (!command.pen.null && !isPixelPen(command.pen)) {
    QPainter& p = painter();
    p.setPen(qtPenFor(command.pen));
    p.setBrush(qtBrushFor(command.brush));
    p.drawEllipse(QRect(command.x1, command.y1, width - 1, height - 1));
    return;
  }
  // The pixels whose centres lie in the ellipse inscribed in the box's pixels, row by row; the
  // outline is those of them beside a pixel outside it, so even a 4 x 4 circle loses its corners.
  const double centreX = command.x1 + (width - 1) / 2.0, radiusX = width / 2.0;
  const double centreY = command.y1 + (height - 1) / 2.0, radiusY = height / 2.0;
  struct Row {
    std::int64_t left = 0, right = -1;  // inside pixels; empty when right < left
  };
  auto rowAt = [&](std::int64_t y) {
    Row row;
    const double dy = (static_cast<double>(y) - centreY) / radiusY;
    // Rows beyond the box or the curve stay empty, which also keeps the square root's argument
    // from going negative.
    if (y < command.y1 || y >= command.y2 || dy * dy > 1.0) return row;
    // A box from 0 to 4 has centre 1.5 and radius 2: row 0 gives half = 1.32 and pixels 1 to 2,
    // row 1 gives half = 1.94 and pixels 0 to 3.
    const double half = radiusX * std::sqrt(1.0 - dy * dy);
    row.left = static_cast<std::int64_t>(std::ceil(centreX - half));
    row.right = static_cast<std::int64_t>(std::floor(centreX + half));
    return row;
  };
  auto span = [&](std::int64_t left, std::int64_t right, std::int64_t y, quint32 pixel) {
    if (left > right) return;
    fill(static_cast<int>(std::max<std::int64_t>(left, clip_.left() - 1)), static_cast<int>(y),
         static_cast<int>(std::min<std::int64_t>(right, clip_.right() + 1)), static_cast<int>(y),
         pixel);
  };
  const quint32 brushPixel = brushPixelOf(command.brush);
  const quint32 penPixel = pixelOf(command.pen.color);
  // Only visible rows are walked, but the rows just beyond them are still worked out, so no false
  // outline appears along the clip's edge.
  const std::int64_t top = std::max<std::int64_t>(command.y1, clip_.top());
  const std::int64_t bottom = std::min<std::int64_t>(command.y2 - 1, clip_.bottom());
  // Each row is worked out once and kept while it serves as the row above and the row below.
  Row above, row = rowAt(top - 1), below = rowAt(top);
  for (std::int64_t y = top; y <= bottom; ++y) {
    above = row;
    row = below;
    below = rowAt(y + 1);
    if (row.right < row.left) continue;
    if (command.brush != BrushKind::Null) span(row.left, row.right, y, brushPixel);
    if (command.pen.null) continue;
    span(row.left, row.left, y, penPixel);
    span(row.right, row.right, y, penPixel);
    for (const Row& beside : {above, below}) {
      // In that 4 x 4 circle, row 0 has an empty row above and is outlined whole; row 1 is
      // outlined only at 0 and 3, where row 0 has no pixel.
      if (beside.right < beside.left) {
        span(row.left, row.right, y, penPixel);
      } else {
        span(row.left, std::min(row.right, beside.left - 1), y, penPixel);
        span(std::max(row.left, beside.right + 1), row.right, y, penPixel);
      }
    }
  }
}

void RasterSurface::text(const DrawCommand& command, const QFont& font, int escapement) {
  // The painter is already shifted by the origin, so no further offset is added.
  paintText(painter(), QPointF(0, 0), command, font, escapement);
}
