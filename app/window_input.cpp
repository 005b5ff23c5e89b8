#include "app/window_input.h"

#include <filesystem>
#include <string>

#include "app/command_table.h"
#include "app/guide_opening.h"
#include "app/key_table.h"
#include "app/line_measure_mode.h"
#include "app/plot_export.h"
#include "app/start_catalogue.h"
#include "app/unsaved_result.h"
#include "app/view_navigation.h"
#include "app/window_undo.h"
#include "lines/class_chooser.h"
#include "plot/plot_state.h"
#include "plot/plot_window.h"
#include "workspace/command_ids.h"
#include "workspace/shell.h"
#include "workspace/workspace.h"

namespace {

// The high bit of the key state says the key is down; the low bit is only its toggle. The state is
// that of the message being handled, not of the moment of the call.
bool held(int virtualKey) {
  return (GetKeyState(virtualKey) & 0x8000) != 0;
}

int wheelTurn = 0;  // wheel turn not yet taken as a step, in kWheelDelta units

constexpr WORD kFromKeyboard = 1;  // a command's notification code when a key sent it

bool pointerSeen = false;  // a pointer movement has reached the plot since the start
LPARAM lastPointer = 0;    // where it last was, as the movement gave it

// The readout shows the value under the pointer. When the view moves under a pointer that
// stays put (a key, the wheel, undo), it is read again at the pointer's last place, as the
// next movement would; a zoom band being dragged keeps its readout.
void refreshReadout(const ViewWindow& before) {
  const ViewWindow& now = theWorkspace.view;
  const bool moved = before.xOrigin != now.xOrigin || before.xSpan != now.xSpan ||
                     before.yOrigin != now.yOrigin || before.ySpan != now.ySpan;
  if (!moved || !pointerSeen || theWorkspace.mouseScaleState == 2) return;
  SendMessageA(theShell.plotWindow, WM_MOUSEMOVE, 0, lastPointer);
}

// One wheel notch over the plot at `at`: a zoom step about the value under the pointer.
void wheelStep(HWND plot, POINT at, bool in, bool fluxAxis) {
  RECT client{};
  GetClientRect(plot, &client);
  ViewWindow& view = theWorkspace.view;
  if (fluxAxis) {
    zoomFluxAbout(view, yToFlux(view, client.bottom - client.top, at.y), in);
  } else {
    zoomWavelengthAbout(view, xToWavelength(view, client.right - client.left, at.x), in);
  }
}

void onWheel(HWND plot, WPARAM wParam, LPARAM lParam) {
  const ViewWindow before = theWorkspace.view;
  wheelTurn += static_cast<short>(HIWORD(wParam));
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const bool fluxAxis = (LOWORD(wParam) & MK_SHIFT) != 0;
  bool moved = false;
  for (; wheelTurn >= kWheelDelta; wheelTurn -= kWheelDelta, moved = true) {
    wheelStep(plot, at, true, fluxAxis);
  }
  for (; wheelTurn <= -kWheelDelta; wheelTurn += kWheelDelta, moved = true) {
    wheelStep(plot, at, false, fluxAxis);
  }
  if (!moved) return;
  InvalidateRect(plot, nullptr, TRUE);
  recordWindowStep();
  refreshReadout(before);
}

// Escape: a mouse zoom armed or being dragged, or a line measurement waiting for its clicks, is
// dropped, the view as it was.
void leaveMouseMode() {
  cancelLineMeasure();
  if (theWorkspace.mouseScaleState == 0) return;
  theWorkspace.mouseScaleState = 0;
  ReleaseCapture();
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  InvalidateRect(theShell.plotWindow, nullptr, TRUE);
}

// F1: the installed guide.
void showGuide() {
  const std::filesystem::path share = installedShareFolder();
  openGuide(theShell.mainWindow, share.empty() ? share : share / "docs" / "guide.md");
}

bool isClearCommand(int id) {
  return id >= slotButtonId(0, 5) && id <= slotButtonId(kSlotCount - 1, 5);
}

}  // namespace

LRESULT CALLBACK plotWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEMOVE) {
    pointerSeen = true;
    lastPointer = lParam;
  }
  if (message == WM_MOUSEWHEEL) {
    onWheel(window, wParam, lParam);
    return 0;
  }
  // While a line is measured its clicks are the measurement's, not the plot's edits.
  if (message == WM_LBUTTONDOWN && measuringLine()) {
    RECT client{};
    GetClientRect(window, &client);
    lineMeasureClick(theWorkspace, theShell, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)},
                     client.right - client.left, client.bottom - client.top);
    return 0;
  }
  const LRESULT result = PlotProc(window, message, wParam, lParam);
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_RBUTTONDOWN) {
    recordWindowStep();
  }
  return result;
}

void onKeyDown(HWND mainWindow, UINT virtualKey, LPARAM lParam) {
  const KeyBinding* key =
      findKeyBinding(virtualKey, held(VK_SHIFT), held(VK_CONTROL), held(VK_MENU));
  if (key == nullptr) return;
  const int id = (lParam & kKeyRepeatBit) ? key->repeatCommand : key->command;
  if (id == 0) return;
  // A hidden button takes no click, and so no key.
  const HWND button = GetDlgItem(mainWindow, key->command);
  if (button != nullptr && !IsWindowVisible(button)) return;
  PostMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(id, kFromKeyboard), 0);
}

namespace {

void runInput(int id, bool fromKeyboard) {
  switch (id) {
    case kZeph:
      if (!fromKeyboard) break;
      toggleLineOverlay(theWorkspace, theShell.mainWindow, theShell.plotWindow, true);
      recordWindowStep(id);
      return;
    case kUndo:
    case kRedo:
      undoWindowStep(id == kRedo);
      return;
    case kShowGuide:
      showGuide();
      return;
    case kLeaveMouseMode:
      leaveMouseMode();
      return;
    case kMeasureLine:
      leaveMouseMode();
      startLineMeasure(theWorkspace, theShell);
      return;
    case kCloseWindow:
      PostMessageA(theShell.mainWindow, WM_CLOSE, 0, 0);
      return;
    case kMouseScale:
      cancelLineMeasure();
      break;
    case kExportPlot:
      exportPlot(theWorkspace, theShell);
      return;
    case kCopy:
      if (held(VK_SHIFT)) {
        exportPlot(theWorkspace, theShell);
        return;
      }
      break;
    case kAccept:
      acceptAndNote(theWorkspace, theShell);
      recordWindowStep();
      return;
    default:
      break;
  }
  runCommand(theWorkspace, theShell, id);
  // A clear posts "Reset Scale", which completes it: the two are one step.
  if (!isClearCommand(id)) recordWindowStep(id);
}

}  // namespace

void onCommand(int id, bool fromKeyboard) {
  const ViewWindow before = theWorkspace.view;
  runInput(id, fromKeyboard);
  refreshReadout(before);
}
