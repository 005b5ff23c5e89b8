// The testing seam: lets a test drive the real program without a person and without a display
// (Qt's offscreen platform). With nothing scripted, the real dialogs appear.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/display_list.h"
#include "platform/winapi.h"

namespace platform_testing {

// ---- Scripted answers for modal UI, used in the order given ----

// The next GetOpenFileNameA or GetSaveFileNameA returns this path (as if typed and accepted:
// the default extension is applied to a name without one).
void answerFileDialog(const std::string& path);
// The next file dialog is cancelled.
void cancelFileDialog();

// What the program asked of a file dialog, as it set up the request.
struct FileDialogRecord {
  HWND owner;
  bool save;  // GetSaveFileNameA, else GetOpenFileNameA
  std::vector<std::pair<std::string, std::string>> filters;  // (name, pattern) pairs in order
  DWORD filterIndex;                                         // 1-based selected entry
  DWORD flags;
  bool hasDefaultExtension;
  std::string defaultExtension;
  std::string initialName;  // the buffer's text on entry
  DWORD bufferSize;         // nMaxFile
  bool hasInitialDir;
  std::string initialDir;
  bool hasTitle;
  std::string title;
};
// Every file dialog requested since the start or the last clear, in order.
const std::vector<FileDialogRecord>& fileDialogs();
void clearFileDialogs();

// The next resource dialog: clicks the button `checkId` (0: none) after WM_INITDIALOG, then
// presses the button `pressId` (IDOK, IDCANCEL or any control id) as a WM_COMMAND. A button the
// dialog has hidden or disabled takes no click, as for a user.
void answerDialog(int checkId, int pressId);
// The next resource dialog receives the Escape key.
void escapeDialog();
// The next resource dialog is shown and these keys are typed at its focused control, in order,
// as a user types them (arrows, VK_RETURN...); a dialog still open after them is cancelled.
void typeIntoDialog(const std::vector<UINT>& virtualKeys);
// Captions of every control of the last resource dialog, by id, as they stood when it closed.
std::string lastDialogItemText(int id);

// The next message box returns `result` (IDOK by default) without being shown.
void answerMessageBox(int result = IDOK);
// From now on every message box is answered at once with its first button, without a dialog.
void acknowledgeAllMessageBoxes(bool on = true);

struct MessageBoxRecord {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
};
// The width a message box of this text and caption is shown at, and the width its caption needs
// in the desktop's title bar; pixels.
struct MessageBoxWidths {
  int box;
  int captionNeeds;
};
MessageBoxWidths messageBoxWidths(const std::string& text, const std::string& caption);

// Every message box shown since the start or the last clear, in order.
const std::vector<MessageBoxRecord>& messageBoxes();
void clearMessageBoxes();

// ---- What was drawn ----

// The display list of the last paint of a window (BeginPaint to EndPaint).
const DisplayList& lastPaint(HWND window);
// Number of paints a window has had.
int paintCount(HWND window);
// The picture last placed on the clipboard as CF_ENHMETAFILE, as recorded (empty if none).
DisplayList clipboardPicture();
// The clipboard's SVG text (image/svg+xml) and PNG bytes; empty when absent.
std::string clipboardSvg();
// The clipboard's plain text, UTF-8; empty when absent.
std::string clipboardText();
std::vector<unsigned char> clipboardPng();
// Decodes PNG bytes into 0xAARRGGBB pixels (row-major) and sets their width and height; empty
// (both sizes 0) when the bytes are no PNG.
std::vector<unsigned int> decodePng(const std::vector<unsigned char>& png, int& width, int& height);
// Renders a display list with the program's renderer and writes a PNG. Returns false on error.
bool writePng(const DisplayList& list, const std::string& path);
// Renders a display list into 0xAARRGGBB pixels (row-major, width x height) on a background, with
// the program's renderer; everySegment draws each line on its own, the reference that the
// renderer's merging of short segments must match pixel for pixel.
std::vector<unsigned int> renderPixels(const DisplayList& list, COLORREF background,
                                       bool everySegment = false);
// Grabs what a window shows now (its widget, children included) as a PNG.
bool grabWindowPng(HWND window, const std::string& path);

// ---- Input ----

// Presses a button with the mouse and keeps it down (its BM_GETSTATE has the pushed bit).
void pressButton(HWND button);
// Releases a held button over itself: it sends its click to its parent.
void releaseButton(HWND button);
// Press and release: the button's parent receives WM_COMMAND with the button's id.
void clickButton(HWND button);
// Mouse input in a window's client coordinates, delivered as the window's messages; goes to the
// capturing window instead while one holds the capture, with positions relative to it.
void mouseMove(HWND window, int x, int y);
void mouseLeftDown(HWND window, int x, int y);
void mouseLeftUp(HWND window, int x, int y);
void mouseRightDown(HWND window, int x, int y);
// A key pressed (and, unless held, released) with the modifier keys given, delivered to the
// window as the desktop delivers it; repeat: an auto-repeat of a key held down.
struct Modifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
};
void pressKey(HWND window, UINT virtualKey, Modifiers held = {}, bool repeat = false);
// A turn of the mouse wheel over a window's client point (kWheelDelta a notch, up positive).
void turnWheel(HWND window, int x, int y, int delta, Modifiers held = {});
// Files dropped on a window's client point, as a file manager drops them.
void dropFiles(HWND window, int x, int y, const std::vector<std::string>& paths);
// The modifier keys GetKeyState reports until released (for a click with Shift held).
void holdModifierKeys(Modifiers held);
void releaseModifierKeys();
// The text shown when the pointer rests on a window.
std::string toolTip(HWND window);
// The name assistive tools give a window (empty: its caption).
std::string accessibleName(HWND window);
// Shows that text as the pointer resting on the window's centre shows it; returns where the tip
// stands, in the client coordinates of the top-level window (empty when there is none).
RECT showToolTip(HWND window);
// Every document handed to the desktop to open (ShellExecuteA), in order; none is opened
// without a screen.
const std::vector<std::string>& documentsOpened();
// From now on ShellExecuteA fails as on a desktop with no program for the document.
void refuseToOpenDocuments(bool refuse = true);
// Delivers a timer tick as if the timer had fired.
void fireTimer(HWND window, UINT_PTR id);
// Handles posted messages and pending Qt events (paints included) until nothing is left.
// Returns false if the quit message was posted.
bool runUntilIdle();

// The cursor shape last set: IDC_ARROW, IDC_CROSS, IDC_WAIT or null.
LPCSTR currentCursor();
// Destroys every window and forgets all scripted answers and records; for test fixtures.
void resetPlatform();

}  // namespace platform_testing
