// Invalidation and the paint cycle of a window.
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/qt/device_context.h"
#include "platform/qt/raster_surface.h"
#include "platform/qt/renderer.h"
#include "platform/qt/window_record.h"

namespace {

// Draws a finished paint onto the widget, inside the paint event, clipped to the paint area.
// The list is rendered into an image first (filled with the erase colour), so lines are
// written as pixels, then the image is drawn in one go.
void showPaint(HWND window, const DisplayList& list) {
  QWidget* widget = window->widget;
  const QRect area = window->paintRect;
  if (widget == nullptr || area.isEmpty()) return;
  static QImage canvas;  // reused from paint to paint
  if (canvas.size() != area.size())
    canvas = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
  canvas.fill(widget->palette().color(widget->backgroundRole()));
  {
    RasterSurface surface(canvas, area.topLeft());
    renderDisplayList(surface, list, false);
  }
  QPainter painter(widget);
  painter.drawImage(clientOrigin(window) + area.topLeft(), canvas);
}

}  // namespace

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL) {
  if (!isLiveWindow(window) || !window->widget) return FALSE;
  window->updatePending = true;
  if (rect == nullptr) {
    window->widget->update(clientRectInWidget(window));
  } else {
    // Clamped to the client area in wide arithmetic: any rectangle is safe to pass.
    const QRect client = clientRectInWidget(window);
    auto clampTo = [](LONG value, int low, int high) {
      return static_cast<int>(std::clamp<std::int64_t>(value, low, high));
    };
    const int left = clampTo(rect->left, 0, client.width());
    const int top = clampTo(rect->top, 0, client.height());
    const int right = clampTo(rect->right, 0, client.width());
    const int bottom = clampTo(rect->bottom, 0, client.height());
    if (left < right && top < bottom) {
      window->widget->update(
          QRect(left, top, right - left, bottom - top).translated(clientOrigin(window)));
    }
  }
  return TRUE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  if (paint == nullptr || !isLiveWindow(window) || !window->widget) return nullptr;
  const QSize client = clientRectInWidget(window).size();
  const QRect area = window->inPaintEvent ? window->paintRect : QRect(QPoint(0, 0), client);
  HDC dc = newDeviceContext(window, client.width(), client.height(), false);
  // Paints repeat their size: record into the storage of an older paint, grown to the last one.
  dc->list.commands = std::move(window->spareCommands);
  dc->list.commands.clear();
  dc->list.commands.reserve(window->lastPaint.commands.size());
  paint->hdc = dc;
  paint->fErase = TRUE;
  paint->rcPaint = {area.left(), area.top(), area.left() + area.width(),
                    area.top() + area.height()};
  window->updatePending = false;
  return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (paint == nullptr || !isLiveDeviceContext(paint->hdc) || paint->hdc->window != window ||
      !isLiveWindow(window)) {
    return FALSE;
  }
  HDC dc = paint->hdc;
  std::swap(window->lastPaint, dc->list);
  window->spareCommands = std::move(dc->list.commands);
  ++window->paintCount;
  freeDeviceContext(dc);
  if (window->inPaintEvent) showPaint(window, window->lastPaint);
  return TRUE;
}

HDC GetDC(HWND window) {
  if (window != nullptr && !isLiveWindow(window)) return nullptr;
  const QSize client = window != nullptr ? clientRectInWidget(window).size() : QSize(0, 0);
  return newDeviceContext(window, client.width(), client.height(), false);
}

int ReleaseDC(HWND, HDC dc) {
  if (!isLiveDeviceContext(dc) || dc->picture) return 0;
  freeDeviceContext(dc);
  return 1;
}
