// Creating, placing, showing, naming and destroying windows.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <cstring>

#include "platform/qt/app_instance.h"
#include "platform/qt/controls.h"
#include "platform/qt/input_state.h"
#include "platform/qt/message_queue.h"
#include "platform/qt/window_record.h"
#include "platform/qt/window_widget.h"

namespace {

// Windows live here as a record (the HWND) paired with a Qt widget, and calls check that the
// record is live before they touch the widget. Creation fills the record, attaches and places the
// widget, then tells the window procedure with WM_CREATE and WM_SIZE. Placement goes through one
// helper, and size changes are reported by comparing with the last size sent. Destruction marks
// the record dead but keeps its memory, so a stale handle can still be tested. Sent messages run
// program code that may destroy the window, so liveness is checked again after them.
constexpr int kDefaultWidth = 800;  // size of a top-level window created with CW_USEDEFAULT
constexpr int kDefaultHeight = 600;

// Places a window at x, y of its parent's client area with the outer size width x height; a
// top-level window gets a client area of width x height at screen position x, y.
void placeWindow(HWND window, int x, int y, int width, int height) {
  QWidget* widget = window->widget;
  if (window->parent == nullptr) {
    // With CW_USEDEFAULT in x the widget is not moved, and y is ignored as well.
    if (x != CW_USEDEFAULT) widget->move(x, y);
    if (width == CW_USEDEFAULT) width = kDefaultWidth;
    if (height == CW_USEDEFAULT) height = kDefaultHeight;
    widget->resize(std::max(width, 0), std::max(height, 0));
    return;
  }
  // Children are given in client coordinates but Qt places them in widget coordinates: with a
  // client origin of (1, 1), a child at (10, 20) goes to (11, 21). GetWindowRect undoes this
  // shift.
  const QPoint origin = clientOrigin(window->parent);
  widget->setGeometry(x + origin.x(), y + origin.y(), std::max(width, 0), std::max(height, 0));
}

// The window and all its descendants, parents before their children.
void collectTree(HWND window, std::vector<HWND>& tree) {
  tree.push_back(window);
  for (HWND child : childWindows(window)) collectTree(child, tree);
}

}  // namespace

void sendSizeIfChanged(HWND window) {
  if (!isLiveWindow(window) || !window->widget) return;
  const QSize size = clientRectInWidget(window).size();
  if (size == window->lastSentSize) return;
  // Recorded before sending, so a WM_SIZE handler that gets back here with the same size does not
  // trigger a second message.
  window->lastSentSize = size;
  if (window->kind == WindowKind::Custom) {
    // Width goes in the low 16 bits and height in the high 16: 800 x 600 is sent as 0x02580320.
    SendMessageA(window, WM_SIZE, 0, MAKELPARAM(size.width(), size.height()));
  }
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                     LPVOID param) {
  ensureApplication();
  if (className == nullptr || (parent != nullptr && !isLiveWindow(parent))) return nullptr;
  const WindowClass* windowClass = findWindowClass(className);
  const bool system = isSystemClass(className);
  if (windowClass == nullptr && !system) return nullptr;
  if (system && parent == nullptr) return nullptr;

  HWND window = newWindowRecord();
  window->className = className;
  window->parent = parent;
  window->style = style;
  window->text = windowName != nullptr ? windowName : "";
  if (parent != nullptr) {
    window->id = static_cast<int>(reinterpret_cast<std::uintptr_t>(menuOrId));
    if (style & WS_BORDER) window->borderPixels = 1;
  }
  QWidget* parentWidget = parent != nullptr ? parent->widget.data() : nullptr;
  if (system) {
    createControlWidget(window, className, parentWidget);
  } else {
    window->proc = windowClass->proc;
    window->widget = new WindowWidget(window, parentWidget);
    if (parent == nullptr) {
      window->widget->setWindowTitle(textFromBytes(windowName));
      applyClassIcon(window, windowClass->icon);
    }
  }
  placeWindow(window, x, y, width, height);
  // Set explicitly in both cases: Qt leaves a child added to a visible parent hidden, and would
  // otherwise show an untouched child along with its parent.
  if (parent != nullptr) window->widget->setVisible((style & WS_VISIBLE) != 0);

  if (!system) {
    // Carries the caller's own arguments, so CW_USEDEFAULT appears here even though placeWindow
    // has already put a default size on the widget.
    CREATESTRUCTA create{
        param,      instance,  menuOrId, parent, height, width, y, x, static_cast<LONG>(style),
        windowName, className, exStyle};
    if (SendMessageA(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
      DestroyWindow(window);
      return nullptr;
    }
    sendSizeIfChanged(window);
  }
  // A top-level window is shown only now, after its procedure has handled WM_CREATE and had the
  // chance to add children.
  if (parent == nullptr && (style & WS_VISIBLE) && isLiveWindow(window)) window->widget->show();
  return isLiveWindow(window) ? window : nullptr;
}

BOOL DestroyWindow(HWND window) {
  if (!isLiveWindow(window) || window->destroying) return FALSE;
  std::vector<HWND> tree;
  collectTree(window, tree);
  // The whole tree is flagged before any message goes out, so a WM_DESTROY handler that calls
  // DestroyWindow on itself or a child gets FALSE instead of starting over.
  for (HWND member : tree) member->destroying = true;
  for (HWND member : tree) {
    if (isLiveWindow(member)) SendMessageA(member, WM_DESTROY, 0, 0);
  }
  // A second pass, so that handles in the tree stay usable while the WM_DESTROY handlers run.
  for (HWND member : tree) {
    forgetCaptureOf(member);
    member->destroyed = true;
    killWindowTimers(member);
    // The widget outlives this call until Qt deletes it; detaching keeps late events from reaching
    // the dead record.
    if (auto* widget = dynamic_cast<WindowWidget*>(member->widget.data())) widget->detach();
  }
  if (QWidget* widget = window->widget) {
    widget->hide();
    // Deferred because this call may come from one of the widget's own event handlers. Qt deletes
    // the child widgets with it.
    widget->deleteLater();
  }
  return TRUE;
}

BOOL IsWindow(HWND window) {
  return isLiveWindow(window) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
  return isLiveWindow(window) && window->widget && window->widget->isVisible() ? TRUE : FALSE;
}

HWND SetFocus(HWND window) {
  QWidget* had = QApplication::focusWidget();
  HWND previous = nullptr;
  // Only direct children of top-level windows are searched for the previous focus holder.
  for (HWND candidate : topLevelWindows()) {
    for (HWND child : childWindows(candidate)) {
      if (child->widget == had) previous = child;
    }
  }
  if (isLiveWindow(window) && window->widget) window->widget->setFocus(Qt::OtherFocusReason);
  return previous;
}

BOOL ShowWindow(HWND window, int showMode) {
  if (!isLiveWindow(window) || !window->widget) return FALSE;
  // isHidden looks at the widget's own state, so a shown child of a hidden parent counts as
  // visible here, while IsWindowVisible says FALSE.
  const BOOL wasVisible = window->widget->isHidden() ? FALSE : TRUE;
  if (showMode == SW_HIDE) {
    window->widget->hide();
  } else {
    window->widget->show();
  }
  sendSizeIfChanged(window);
  return wasVisible;
}

BOOL UpdateWindow(HWND window) {
  if (!isLiveWindow(window) || !window->widget) return FALSE;
  // repaint() paints before returning, unlike update(), which waits for the event loop.
  if (window->updatePending && window->widget->isVisible()) window->widget->repaint();
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  if (!isLiveWindow(window) || !window->widget) return FALSE;
  placeWindow(window, x, y, width, height);
  sendSizeIfChanged(window);
  // The WM_SIZE handler may have destroyed the window.
  if (repaint && isLiveWindow(window)) {
    window->updatePending = true;
    window->widget->update();
  }
  return TRUE;
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
  if (!isLiveWindow(window) || !window->widget) return FALSE;
  window->text = text != nullptr ? text : "";
  const QString shown = textFromBytes(window->text.c_str());
  if (auto* button = qobject_cast<QAbstractButton*>(window->widget.data())) {
    button->setText(shown);
  } else if (auto* label = qobject_cast<QLabel*>(window->widget.data())) {
    label->setText(shown);
  } else if (window->widget->isWindow()) {
    window->widget->setWindowTitle(shown);
  }
  return TRUE;
}

int GetWindowTextA(HWND window, LPSTR buffer, int bufferSize) {
  if (buffer == nullptr || bufferSize <= 0) return 0;
  buffer[0] = '\0';
  if (!isLiveWindow(window)) return 0;
  // One byte is kept for the terminator: a buffer of 5 receives "Hell" from "Hello", and 4 is
  // returned.
  const size_t count = std::min(window->text.size(), static_cast<size_t>(bufferSize - 1));
  std::memcpy(buffer, window->text.data(), count);
  buffer[count] = '\0';
  return static_cast<int>(count);
}

BOOL GetClientRect(HWND window, RECT* rect) {
  if (rect == nullptr || !isLiveWindow(window) || !window->widget) return FALSE;
  const QSize size = clientRectInWidget(window).size();
  *rect = {0, 0, size.width(), size.height()};
  return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  if (rect == nullptr || !isLiveWindow(window) || !window->widget) return FALSE;
  // QRect::right() is left + width - 1, so the exclusive edges are computed from the width and
  // height: left 10 and width 20 give right 30.
  QRect area = window->widget->geometry();
  if (window->parent == nullptr) {
    area = window->widget->frameGeometry();
  } else {
    area.translate(-clientOrigin(window->parent));
  }
  *rect = {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
  return TRUE;
}

HWND GetDlgItem(HWND parent, int id) {
  if (!isLiveWindow(parent)) return nullptr;
  // Searches direct children in creation order; with duplicate ids the oldest wins.
  for (HWND child : childWindows(parent)) {
    if (child->id == id) return child;
  }
  return nullptr;
}

HWND GetParent(HWND window) {
  return isLiveWindow(window) ? window->parent : nullptr;
}
