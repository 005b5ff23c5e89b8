// Fonts and text: shared by every surface, so the screen, SVG and PNG set text alike.
#include <QApplication>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/qt/app_instance.h"
#include "platform/qt/render_surface.h"

namespace {

constexpr int kDefaultCellPixels = 16;  // cell height of a font of height 0 and the default font

// The pixel size whose cell (ascent + descent) comes closest to `cellPixels` without passing it.
int pixelSizeForCell(QFont font, int cellPixels) {
  font.setPixelSize(cellPixels);
  const int cellAtSame = QFontMetrics(font).height();
  // First guess by proportion: if size 16 gives a cell of 20 and 16 is wanted, 16 * 16 / 20 = 12.8
  // rounds to 13.
  int size = std::max(
      1, static_cast<int>(std::lround(cellPixels * double(cellPixels) / std::max(cellAtSame, 1))));
  // Climbs while the next size still fits; after too high a guess it normally stops at once and
  // the loop below walks down.
  for (;;) {
    font.setPixelSize(size + 1);
    if (QFontMetrics(font).height() > cellPixels) break;
    ++size;
  }
  for (;;) {
    font.setPixelSize(size);
    // Size 1 is kept even if its cell is too tall, so the loop ends.
    if (size == 1 || QFontMetrics(font).height() <= cellPixels) break;
    --size;
  }
  return size;
}

}  // namespace

QFont fontForState(const FontState* state) {
  using Key = std::tuple<std::string, int, int>;
  static std::map<Key, QFont> cache;
  const Key key = state != nullptr ? Key{state->face, state->height, state->weight}
                                   : Key{std::string(), 0, FW_NORMAL};
  // Escapement is not in the key because it is applied when the text is painted.
  if (auto found = cache.find(key); found != cache.end()) return found->second;

  ensureApplication();
  QFont font = QApplication::font();
  const std::string& face = std::get<0>(key);
  if (!face.empty()) font = QFont(textFromBytes(face.c_str()));
  font.setWeight(static_cast<QFont::Weight>(std::clamp(std::get<2>(key), 100, 900)));
  const int height = std::get<1>(key);
  // A negative height is the pixel size itself, a positive one the whole cell: -16 sets size 16,
  // while 16 searches for a size whose cell fits.
  if (height < 0) {
    font.setPixelSize(-height);
  } else {
    font.setPixelSize(pixelSizeForCell(font, height == 0 ? kDefaultCellPixels : height));
  }
  cache.emplace(key, font);
  return font;
}

QPen qtPenFor(const PenState& pen) {
  QPen qtPen(colorOf(pen.color), pen.width <= 1 ? 0 : pen.width);
  // A cosmetic pen stays one pixel wide when the painter is scaled; wider pens scale with the
  // drawing.
  qtPen.setCosmetic(pen.width <= 1);
  qtPen.setCapStyle(pen.width <= 1 ? Qt::FlatCap : Qt::RoundCap);
  qtPen.setJoinStyle(Qt::MiterJoin);
  if (pen.style == PS_DASH) qtPen.setStyle(Qt::DashLine);
  if (pen.style == PS_DOT) qtPen.setStyle(Qt::DotLine);
  return qtPen;
}

void paintText(QPainter& painter, QPointF offset, const DrawCommand& command, const QFont& font,
               int escapement) {
  const QString text = textFromBytes(command.text.data(), static_cast<int>(command.text.size()));
  const QFontMetrics metrics(font);
  painter.save();
  painter.translate(command.x1 + offset.x(), command.y1 + offset.y());
  // Escapement is in tenths of a degree, so 900 turns by -90. Translating first makes the text's
  // reference point the centre of the turn.
  if (escapement != 0) painter.rotate(-escapement / 10.0);  // counter-clockwise on screen
  if (command.bkMode == OPAQUE) {
    painter.fillRect(QRect(0, 0, metrics.horizontalAdvance(text), metrics.height()), Qt::white);
  }
  painter.setFont(font);
  painter.setPen(colorOf(command.textColor));
  // drawText places the baseline, so moving down by the ascent puts the cell's top at the
  // reference point.
  painter.drawText(QPoint(0, metrics.ascent()), text);
  painter.restore();
}
