/*
 * Receives Qt events for one window and forwards them as SendMessageA calls that run the window
 * procedure before the handler returns. Pointer positions are shifted by clientOrigin from widget
 * to client coordinates, and mouse, key and wheel events hold their modifiers in an
 * InputModifiersScope while the message runs. Once detach() has cleared window_, nothing more is
 * sent. A message can destroy the window, so code that uses the record after a send must check
 * isLiveWindow again.
 */
#include "platform/qt/window_widget.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include "platform/qt/drop.h"
#include "platform/qt/keys.h"
#include "platform/qt/window_record.h"

WindowWidget::WindowWidget(HWND window, QWidget* parent) : QWidget(parent), window_(window) {
  setMouseTracking(true);
  setAutoFillBackground(true);  // the erase to the system window colour before every paint
  // Keys go to the top-level window, whatever child the pointer or a click was on last.
  setFocusPolicy(parent == nullptr ? Qt::StrongFocus : Qt::NoFocus);
}

void WindowWidget::paintEvent(QPaintEvent* event) {
  if (window_ == nullptr || !isLiveWindow(window_)) return;
  // WM_PAINT may lead to DestroyWindow, whose detach() clears window_, so the rest works on a
  // local copy.
  HWND window = window_;
  const QRect client(QPoint(0, 0), clientRectInWidget(window).size());
  // Qt reports the area in widget coordinates. With a client origin of (1, 1), a 10 x 10 area at
  // (0, 0) moves to (-1, -1) and is cut to 9 x 9 at (0, 0).
  window->paintRect = event->rect().translated(-clientOrigin(window)).intersected(client);
  window->inPaintEvent = true;
  // Cleared before the message, so a MoveWindow with repaint made during WM_PAINT leaves its
  // request pending.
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
  const InputModifiersScope held(event->modifiers());
  const QPoint at = event->position().toPoint() - clientOrigin(window_);
  // Packed as 16-bit halves, a position left of or above the client area keeps its sign: -5
  // travels as 0xFFFB and GET_X_LPARAM returns -5.
  SendMessageA(window_, message, 0, MAKELPARAM(at.x(), at.y()));
}

void WindowWidget::mouseMoveEvent(QMouseEvent* event) {
  deliverMouse(WM_MOUSEMOVE, event);
}

// QWidget's double-click handler calls this one, so a double click arrives as a second button-down
// message.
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

void WindowWidget::deliverKey(UINT message, QKeyEvent* event) {
  const UINT key = virtualKeyOf(event->key());
  // An ignored key event goes on to the parent widget, so keys without a virtual key are not
  // swallowed here.
  if (window_ == nullptr || key == 0) {
    event->ignore();
    return;
  }
  const InputModifiersScope held(event->modifiers());
  SendMessageA(window_, message, key, event->isAutoRepeat() ? kKeyRepeatBit : 0);
}

void WindowWidget::keyPressEvent(QKeyEvent* event) {
  deliverKey(WM_KEYDOWN, event);
}

void WindowWidget::keyReleaseEvent(QKeyEvent* event) {
  deliverKey(WM_KEYUP, event);
}

void WindowWidget::wheelEvent(QWheelEvent* event) {
  if (window_ == nullptr) return;
  const InputModifiersScope held(event->modifiers());
  // Some desktops turn a wheel held with Shift into a sideways one.
  const QPoint turn = event->angleDelta();
  const int delta = turn.y() != 0 ? turn.y() : turn.x();
  WORD keys = 0;
  if (event->modifiers().testFlag(Qt::ShiftModifier)) keys |= MK_SHIFT;
  if (event->modifiers().testFlag(Qt::ControlModifier)) keys |= MK_CONTROL;
  const QPoint at = event->position().toPoint() - clientOrigin(window_);
  // One notch down with Shift gives 0xFF880004: -120 as a signed high word, MK_SHIFT in the low
  // word.
  SendMessageA(window_, WM_MOUSEWHEEL, MAKEWPARAM(keys, delta), MAKELPARAM(at.x(), at.y()));
}

void WindowWidget::dragEnterEvent(QDragEnterEvent* event) {
  // Qt delivers a drop only after the drag's entry was accepted; whether the window takes the
  // files is left to deliverDrop.
  if (window_ != nullptr && !localFilesOf(event->mimeData()).empty()) {
    event->acceptProposedAction();
  }
}

void WindowWidget::dropEvent(QDropEvent* event) {
  if (window_ == nullptr) return;
  const QPoint at = event->position().toPoint() - clientOrigin(window_);
  if (deliverDrop(window_, localFilesOf(event->mimeData()), {at.x(), at.y()})) {
    event->acceptProposedAction();
  }
}
