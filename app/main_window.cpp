/*
 * Creates the main window and answers its messages. createMainWindow registers the window classes
 * and calls CreateWindowExA, which runs onCreate before it returns; onCreate resets the workspace,
 * builds the panel controls and the plot child, then loads the catalogue and settings. From then
 * on WndProc routes sizes, paints, commands, keys, drops and timer ticks to their handlers. These
 * share theShell for handles and client size, and theWorkspace for the data and display state.
 * Settings go back to disk on WM_DESTROY.
 */
#include "app/main_window.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/command_line.h"
#include "app/command_table.h"
#include "app/control_panel.h"
#include "app/key_table.h"
#include "app/open_files.h"
#include "app/plot_export.h"
#include "app/start_catalogue.h"
#include "app/unsaved_result.h"
#include "app/window_input.h"
#include "app/window_undo.h"
#include "lines/class_chooser.h"
#include "lines/line_catalogue.h"
#include "plot/plot_window.h"
#include "resources/dialogs.h"
#include "workspace/settings_file.h"
#include "workspace/slot_commands.h"
#include "workspace/workspace.h"

Shell theShell;

namespace {

constexpr UINT_PTR kScrollTimer = 1;  // repeats a held "=>" or "<="
constexpr UINT_PTR kNudgeTimer = 2;   // repeats a held "+" or "-" of a slot
constexpr UINT kRepeatIntervalMs = 250;

// Set once the settings of the last run have been read: a window whose creation failed before
// that must not overwrite them with start values.
bool settingsRead = false;

void repaint(HWND window) {
  InvalidateRect(window, nullptr, TRUE);
}

void storeClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  theShell.clientWidth = client.right - client.left;
  theShell.clientHeight = client.bottom - client.top;
}

// Asks the button whether it is pressed at this moment. A click that begins and ends between two
// timer ticks is therefore not seen here and causes no repeat.
bool isHeld(int buttonId) {
  const HWND button = GetDlgItem(theShell.mainWindow, buttonId);
  return (SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
}

// Posted rather than sent, so the command runs from the message loop after the timer handler has
// returned. Its high word is 0, which WndProc treats as a button click, not as an accelerator key.
void postCommand(int id) {
  PostMessageA(theShell.mainWindow, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

// Returns 0 when the window may be created, -1 when a part of it could not be.
LRESULT onCreate(HWND window, const CREATESTRUCTA* create) {
  // CreateWindowExA has not returned yet, so the handle is stored here for helpers such as isHeld
  // and postCommand, which reach the window through theShell.
  theShell.mainWindow = window;
  storeClientSize(window);
  // Read before the reset, which gives every field its start value, and stored after it. A
  // directory longer than the field holds is left empty rather than cut to a wrong path.
  char directory[kStartDirectorySize] = {};
  const DWORD length = GetCurrentDirectoryA(kStartDirectorySize, directory);
  resetWorkspace(theWorkspace);
  // GetCurrentDirectoryA returns the length without the terminator when the path fits, the needed
  // size with it when it does not, and 0 on failure. A nonzero length below the buffer size thus
  // means a whole path, and length + 1 copies its terminator too.
  if (length > 0 && length < kStartDirectorySize) {
    std::memcpy(theWorkspace.startDirectory, directory, length + 1);
  }
  // Returning -1 from WM_CREATE makes Windows destroy the window and CreateWindowExA return null,
  // which createMainWindow passes to its caller.
  if (!createPanelControls(window, create->hInstance)) return -1;
  const Placement plot = plotWindowPlacement(0, theShell.clientWidth, theShell.clientHeight);
  theShell.plotWindow =
      CreateWindowExA(0, "Plot Window", "Korva", WS_CHILD | WS_VISIBLE | WS_BORDER, plot.x, plot.y,
                      plot.width, plot.height, window, nullptr, create->hInstance, nullptr);
  if (theShell.plotWindow == nullptr) return -1;
  SetTimer(window, kScrollTimer, kRepeatIntervalMs, nullptr);
  SetTimer(window, kNudgeTimer, kRepeatIntervalMs, nullptr);
  loadStartCatalogue(theLineCatalogue, window, installedDemoCatalogue());
  // Has to come after resetWorkspace, which would otherwise put start values over the settings
  // just read.
  readSettings(theWorkspace, window);  // may post "Full Width", which runs after creation
  settingsRead = true;
  showDifferenceSlotNudges(window, false);  // "delta" stands in their place until slot 2 is used
  applyToolTips(window);
  DragAcceptFiles(window, TRUE);
  forgetUnsavedResult();
  startWindowUndo();
  return 0;
}

void onSize(LPARAM lParam) {
  // The low word is the width and the high word the height: 0x02580320 gives 800 (0x0320) by 600
  // (0x0258).
  theShell.clientWidth = LOWORD(static_cast<std::uintptr_t>(lParam));
  theShell.clientHeight = HIWORD(static_cast<std::uintptr_t>(lParam));
  // Size messages can come while the main window is still being built.
  if (theShell.plotWindow == nullptr) return;
  movePlotWindow(theShell.plotWindow, theWorkspace.fullWidth, theShell.clientWidth,
                 theShell.clientHeight);
  repaint(theShell.plotWindow);
  repaint(theShell.mainWindow);
}

void drawStatusNumber(HDC dc, POINT at, const char* text) {
  TextOutA(dc, at.x, at.y, text, static_cast<int>(std::strlen(text)));
}

void onPaint(HWND window) {
  // Refreshes the stored size from the window itself, so it is current after a paint even if no
  // size message was handled.
  storeClientSize(window);
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(window, &paint);
  SetBkMode(dc, TRANSPARENT);
  char text[32];
  // An offset of 0.5 is drawn as "0.5"; below, a smoothing width of 2 is padded to " 2", so one
  // and two digits take the same number of characters.
  std::snprintf(text, sizeof text, "%3.1f", static_cast<double>(theWorkspace.stackOffset));
  drawStatusNumber(dc, stackOffsetTextPosition(theWorkspace.fullWidth), text);
  std::snprintf(text, sizeof text, "%2d", theWorkspace.smoothWidth);
  drawStatusNumber(dc, smoothWidthTextPosition(theWorkspace.fullWidth), text);
  EndPaint(window, &paint);
}

void onTimer(UINT_PTR timer) {
  if (timer == kScrollTimer) {
    // One tick comes every 250 ms, so a button held for a second repeats about four times. The two
    // wavelength buttons post repeat ids of their own, while the slot buttons below post the same
    // id again.
    if (isHeld(kWavelengthUp)) postCommand(kWavelengthUpRepeat);
    if (isHeld(kWavelengthDown)) postCommand(kWavelengthDownRepeat);
  } else if (timer == kNudgeTimer) {
    for (int slot = 0; slot < kSlotCount; ++slot) {
      const int plus = slotButtonId(slot, 0);
      const int minus = slotButtonId(slot, 1);
      if (isHeld(plus)) postCommand(plus);
      if (isHeld(minus)) postCommand(minus);
    }
  }
}

// A left release that reaches the main window itself advances the mouse zoom without a band.
void onLeftButtonUp() {
  // State 1 moves to 2 with a cross cursor, and state 2 returns to 0 with the arrow. In any other
  // state the release changes nothing.
  if (theWorkspace.mouseScaleState == 1) {
    theWorkspace.mouseScaleState = 2;
    SetCursor(LoadCursorA(nullptr, IDC_CROSS));
  } else if (theWorkspace.mouseScaleState == 2) {
    theWorkspace.mouseScaleState = 0;
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  }
}

ATOM registerWindowClass(HINSTANCE instance, const char* name, WNDPROC procedure) {
  WNDCLASSA windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = nullptr;  // the system window colour
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = name;
  return RegisterClassA(&windowClass);
}

}  // namespace

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return onCreate(window, reinterpret_cast<const CREATESTRUCTA*>(lParam));
    case WM_SIZE:
      onSize(lParam);
      return 0;
    case WM_PAINT:
      onPaint(window);
      return 0;
    case WM_COMMAND:
      // A high word of 1 marks a command from an accelerator key; a button click carries 0 there.
      onCommand(LOWORD(wParam), HIWORD(wParam) == 1);
      return 0;
    case WM_KEYDOWN:
      onKeyDown(window, static_cast<UINT>(wParam), lParam);
      return 0;
    case WM_DROPFILES:
      openDroppedFiles(theWorkspace, theShell, reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_CLOSE:
      // Returning 0 without DestroyWindow leaves the window open, which is how a refused close
      // takes effect.
      if (mayCloseWindow(theWorkspace, theShell)) DestroyWindow(window);
      return 0;
    case WM_TIMER:
      onTimer(static_cast<UINT_PTR>(wParam));
      return 0;
    case WM_LBUTTONUP:
      onLeftButtonUp();
      recordWindowStep();
      return 0;
    case WM_DESTROY:
      KillTimer(window, kScrollTimer);
      // The child windows still exist during WM_DESTROY, so the handle remains usable for writing
      // the settings. Clearing the flag afterwards makes the next window read its settings before
      // it may write them.
      if (settingsRead) writeSettings(theWorkspace, window);
      settingsRead = false;
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

HWND createMainWindow(HINSTANCE instance, int showMode) {
  // Clears handles left by an earlier window. onSize relies on a null plotWindow to recognise a
  // main window that is still being built.
  theShell = Shell{};
  theShell.instance = instance;
  registerDialogTemplates();
  registerExportSizeDialog();
  installLineIdentification();
  registerWindowClass(instance, "KORVA", WndProc);
  // Needed before the main window is created, because onCreate makes a child of this class during
  // that call.
  registerWindowClass(instance, "Plot Window", plotWindowProc);
  const std::string title = std::string("KORVA Version ") + kProgramVersion;
  const HWND window =
      CreateWindowExA(0, "KORVA", title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 800,
                      600, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return nullptr;
  ShowWindow(window, showMode);
  // Paints at once instead of waiting for the message loop, so the window is drawn before the
  // files are loaded.
  UpdateWindow(window);
  // Files come last: onCreate resets the workspace, so spectra loaded earlier would be lost, and
  // both window handles are needed for loading.
  openFilesIntoSlots(theWorkspace, theShell, commandLineFiles(), 0);
  return window;
}
