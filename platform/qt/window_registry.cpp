/*
 * Owns the window records and the registered window classes, each in a list made on first use. A
 * handle is the address of its record, and lookups scan the list in creation order, passing over
 * records marked destroyed. Classes are added by RegisterClassA and removed only all together.
 */
#include <algorithm>
#include <cctype>

#include "platform/qt/window_record.h"

namespace {

// Records are never freed, so a stale handle never points at freed memory.
std::vector<std::unique_ptr<PlatformWindow>>& records() {
  static std::vector<std::unique_ptr<PlatformWindow>> all;
  return all;
}

std::vector<WindowClass>& classes() {
  static std::vector<WindowClass> all;
  return all;
}

// Class names compare without regard to case, as the program's system classes are spelt freely.
bool sameName(const std::string& a, const std::string& b) {
  // The four-iterator form also compares lengths, so a prefix does not match. The casts matter
  // because tolower is undefined for negative char values.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

HWND newWindowRecord() {
  records().push_back(std::make_unique<PlatformWindow>());
  // Growing the list moves only the owning pointers; the record stays where it is, so the handle
  // remains good.
  return records().back().get();
}

bool isLiveWindow(HWND window) {
  if (window == nullptr) return false;
  for (const auto& record : records()) {
    // Only addresses are compared before a match, so even a handle that was never a window can be
    // asked about.
    if (record.get() == window) return !record->destroyed;
  }
  return false;
}

std::vector<HWND> childWindows(HWND parent) {
  std::vector<HWND> children;
  for (const auto& record : records()) {
    if (!record->destroyed && record->parent == parent) children.push_back(record.get());
  }
  return children;
}

std::vector<HWND> topLevelWindows() {
  return childWindows(nullptr);
}

QPoint clientOrigin(HWND window) {
  return QPoint(window->borderPixels, window->borderPixels);
}

QRect clientRectInWidget(HWND window) {
  if (!window->widget) return {};
  const int border = window->borderPixels;
  // With a border of 1, a widget of 100 by 50 gives a client area of 98 by 48 at (1, 1).
  return window->widget->rect().adjusted(border, border, -border, -border);
}

HWND windowOfWidget(const QWidget* widget) {
  if (widget == nullptr) return nullptr;
  for (const auto& record : records()) {
    if (!record->destroyed && record->widget == widget) return record.get();
  }
  return nullptr;
}

const WindowClass* findWindowClass(const std::string& name) {
  for (const auto& windowClass : classes()) {
    // Points into the list, so the result holds only until the next class is registered or the
    // classes are forgotten.
    if (sameName(windowClass.name, name)) return &windowClass;
  }
  return nullptr;
}

void forgetWindowClasses() {
  classes().clear();
}

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
  if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
      windowClass->lpfnWndProc == nullptr || findWindowClass(windowClass->lpszClassName)) {
    return 0;
  }
  classes().push_back({windowClass->lpszClassName, windowClass->lpfnWndProc, windowClass->hIcon,
                       windowClass->hCursor});
  // The count already includes the new class, so the first gets 0xC001. Numbering starts again
  // once the classes are forgotten.
  return static_cast<ATOM>(0xC000 + classes().size());
}
