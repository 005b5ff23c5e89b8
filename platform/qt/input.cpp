/*
 * Keeps the mouse capture, the pointer shape and the window icons on top of Qt widgets. The
 * capture is one remembered window whose widget grabs the mouse, and it is checked for liveness
 * whenever it is read. Setting a cursor records its handle and changes Qt's application-wide
 * override cursor. Cursor and icon handles are addresses of statics, so nobody has to free them.
 */
#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QStyle>
#include <QWidget>

#include "platform/qt/app_instance.h"
#include "platform/qt/input_state.h"
#include "platform/qt/window_record.h"

struct PlatformCursor {
  LPCSTR name;  // IDC_ARROW, IDC_CROSS, IDC_WAIT
  Qt::CursorShape shape;
};

struct PlatformIcon {
  QIcon icon;
};

namespace {

PlatformCursor arrowCursor{IDC_ARROW, Qt::ArrowCursor};
PlatformCursor crossCursor{IDC_CROSS, Qt::CrossCursor};
PlatformCursor waitCursor{IDC_WAIT, Qt::WaitCursor};

HWND captureWindow = nullptr;   // the window holding the mouse capture, or null
HCURSOR shownCursor = nullptr;  // the cursor last given to SetCursor

// The arrow is every widget's own shape; any other shape overrides it application-wide at
// once, which is how a set cursor stays while the mouse is captured.
void showCursor(HCURSOR cursor) {
  if (cursor == &arrowCursor) {
    while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
    return;
  }
  // A null cursor hides the pointer by means of a blank shape.
  const QCursor shape(cursor != nullptr ? cursor->shape : Qt::BlankCursor);
  // An existing override is changed rather than stacked, so repeated calls here do not pile up
  // shapes.
  if (QGuiApplication::overrideCursor() != nullptr) {
    QGuiApplication::changeOverrideCursor(shape);
  } else {
    QGuiApplication::setOverrideCursor(shape);
  }
}

}  // namespace

// A dead handle leaves the capture as it was. Otherwise the former holder's widget lets go first.
HWND SetCapture(HWND window) {
  HWND previous = GetCapture();
  if (!isLiveWindow(window)) return previous;
  if (previous != nullptr && previous != window && previous->widget) {
    previous->widget->releaseMouse();
  }
  captureWindow = window;
  // Qt lets only a visible widget grab the mouse; for a hidden one the capture is merely
  // remembered.
  if (window->widget && window->widget->isVisible()) window->widget->grabMouse();
  return previous;
}

BOOL ReleaseCapture() {
  if (isLiveWindow(captureWindow) && captureWindow->widget) captureWindow->widget->releaseMouse();
  captureWindow = nullptr;
  return TRUE;
}

HWND GetCapture() {
  return isLiveWindow(captureWindow) ? captureWindow : nullptr;
}

// Has to run while the window is still live, because ReleaseCapture skips the widget of a dead
// one.
void forgetCaptureOf(HWND window) {
  if (captureWindow == window) ReleaseCapture();
}

// Names are compared as pointers, so only the IDC_ constants themselves match, not a text with
// equal characters.
HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) {
  if (name == IDC_ARROW) return &arrowCursor;
  if (name == IDC_CROSS) return &crossCursor;
  if (name == IDC_WAIT) return &waitCursor;
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  ensureApplication();
  HCURSOR previous = shownCursor;
  shownCursor = cursor;
  showCursor(cursor);
  return previous;
}

LPCSTR currentCursorName() {
  return shownCursor != nullptr ? shownCursor->name : nullptr;
}

void resetInputState() {
  ReleaseCapture();
  // Override cursors need an application object, so without one there is nothing to restore. The
  // name reads as null afterwards, although the arrow is shown.
  if (QCoreApplication::instance() != nullptr) showCursor(&arrowCursor);
  shownCursor = nullptr;
}

HICON LoadIconA(HINSTANCE, LPCSTR name) {
  if (name != IDI_APPLICATION) return nullptr;
  ensureApplication();
  // Built on the first request for this icon, after ensureApplication, because the style belongs
  // to the application.
  static PlatformIcon application{QApplication::style()->standardIcon(QStyle::SP_ComputerIcon)};
  return &application;
}

void applyClassIcon(HWND window, HICON icon) {
  if (icon != nullptr && window->widget) window->widget->setWindowIcon(icon->icon);
}
