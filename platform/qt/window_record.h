// Our record behind every HWND, and the registry of window classes and windows.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display_list.h"
#include "platform/winapi.h"

enum class WindowKind { Custom, Button, RadioButton, Static, Dialog };

struct PlatformWindow {
  std::string className;  // as registered, or "button" / "static" / "#dialog"
  WindowKind kind = WindowKind::Custom;
  WNDPROC proc = nullptr;        // the window procedure (built-in ones for system classes)
  DLGPROC dialogProc = nullptr;  // dialogs only
  QPointer<QWidget> widget;      // null once destroyed
  HWND parent = nullptr;         // null for a top-level window
  int id = 0;                    // control id of a child window
  DWORD style = 0;
  std::string text;            // title or caption, as the program gave it (bytes)
  bool destroyed = false;      // the handle stays valid memory but names no window
  bool destroying = false;     // WM_DESTROY is being sent to it and its children
  int borderPixels = 0;        // 1 with WS_BORDER: the client area lies inside it
  QSize lastSentSize{-1, -1};  // client size of the last WM_SIZE
  bool updatePending = true;   // a paint is owed (new or invalidated)
  bool inPaintEvent = false;   // inside the widget's paintEvent
  QRect paintRect;             // client rectangle of the paint in progress
  int radioGroup = 0;          // radio buttons: the group number within the parent
  std::map<UINT_PTR, std::unique_ptr<QTimer>> timers;  // SetTimer id -> timer
  std::map<UINT_PTR, TIMERPROC> timerProcs;            // timers with a callback of their own
  DisplayList lastPaint;                               // what the last BeginPaint .. EndPaint drew
  std::vector<DrawCommand> spareCommands;              // storage of an older paint, for the next
  int paintCount = 0;                                  // number of EndPaint calls
  INT_PTR dialogResult = 0;                            // dialogs: the value given to EndDialog
  bool dialogEnded = false;                            // dialogs: EndDialog was called
};

// A new, empty window record (owned by the registry for the life of the process).
HWND newWindowRecord();
// True for a handle of a window that exists (created and not destroyed).
bool isLiveWindow(HWND window);
// Live child windows of a window, in creation order.
std::vector<HWND> childWindows(HWND parent);
// Live top-level windows, in creation order.
std::vector<HWND> topLevelWindows();
// Where the client area's (0, 0) lies in the window's widget.
QPoint clientOrigin(HWND window);
// The client area in the widget's own coordinates.
QRect clientRectInWidget(HWND window);
// The record whose widget is `widget`, or null.
HWND windowOfWidget(const QWidget* widget);

struct WindowClass {
  std::string name;
  WNDPROC proc = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
};
// The registered class of that name, or null.
const WindowClass* findWindowClass(const std::string& name);
// Forgets every registered class (test reset).
void forgetWindowClasses();
