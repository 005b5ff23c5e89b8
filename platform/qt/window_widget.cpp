#include "platform/qt/window_widget.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "platform/qt/window_record.h"

WindowWidget::WindowWidget(HWND window, QWidget* parent) : QWidget(parent), window_(window) {
  setMouseTracking(true);
  setAutoFillBackground(true);  // the erase to the system window colour before every paint
}

void WindowWidget::paintEvent(QPaintEvent* event) {
  if (window_ == nullptr || !isLiveWindow(window_)) return;
  HWND window = window_;
  const QRect client(QPoint(0, 0), clientRectInWidget(window).size());
  window->paintRect = event->rect().translated(-clientOrigin(window)).intersected(client);
  window->inPaintEvent = true;
  window->updatePending = false;
  SendMessageA(window, WM_PAINT, 0, 0);
  if (!isLiveWindow(window)) return;
  window->inPaintEvent = false;
  if (window->borderPixels > 0) {
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 0));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void WindowWidget::resizeEvent(QResizeEvent*) {
  if (window_ != nullptr) sendSizeIfChanged(window_);
}

void WindowWidget::deliverMouse(UINT message, QMouseEvent* event) {
  if (window_ == nullptr) return;
  const QPoint at = event->position().toPoint() - clientOrigin(window_);
  SendMessageA(window_, message, 0, MAKELPARAM(at.x(), at.y()));
}

void WindowWidget::mouseMoveEvent(QMouseEvent* event) {
  deliverMouse(WM_MOUSEMOVE, event);
}

void WindowWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) deliverMouse(WM_LBUTTONDOWN, event);
  if (event->button() == Qt::RightButton) deliverMouse(WM_RBUTTONDOWN, event);
}

void WindowWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) deliverMouse(WM_LBUTTONUP, event);
  if (event->button() == Qt::RightButton) deliverMouse(WM_RBUTTONUP, event);
}

void WindowWidget::closeEvent(QCloseEvent* event) {
  event->ignore();  // the window procedure decides; DefWindowProcA destroys the window
  if (window_ != nullptr) SendMessageA(window_, WM_CLOSE, 0, 0);
}
