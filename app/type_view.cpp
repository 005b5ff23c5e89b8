/*
 * Keeps one top-level window and the content it shows in a single file-wide state. showTypeView
 * stores new content, creates the window if there is none and asks for a repaint; the window
 * procedure then paints from that state, copies text from it and posts scaling commands to the
 * main window. The drawing itself takes its content as an argument, so it works on a given device
 * context without the window existing.
 */
#include "app/type_view.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "app/continuum_command.h"

namespace {

constexpr char kClassName[] = "Type View";
constexpr int kCopyButton = 1;
constexpr int kContinuumButton = 2;
constexpr int kTextLineHeight = 14;  // pixels per line of the result box
constexpr int kTextFontHeight = 13;
constexpr int kTextRows = 18;  // lines of the result box and the criteria, the most shown
constexpr int kButtonHeight = 26;
constexpr int kProgramSlot = 1;     // File 2, the spectrum "Type" types
constexpr int kCriteriaLeft = 470;  // pixels: right of the widest line of the result box

// The content outlives the window: destroying the view clears the handle alone, so typeViewText
// still returns what was last shown.
struct TypeView {
  HWND window = nullptr;
  // Receives the posted scaling commands; createView passes no parent, so this handle is not the
  // window's owner to the system.
  HWND owner = nullptr;
  TypeViewContent content;
};

TypeView theView;

// 18 rows of 14 pixels plus 26 for the buttons and 12 of margin make 290 pixels.
int textBoxHeight() {
  return kTextRows * kTextLineHeight + kButtonHeight + 12;
}

// Draws `text` line by line from (x, y), without the blanks that pad a line's last column.
void drawLines(HDC dc, int x, int y, const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::size_t inked = end;
    while (inked > start && text[inked - 1] == ' ') --inked;
    if (inked > start) TextOutA(dc, x, y, text.data() + start, static_cast<int>(inked - start));
    // An empty or all-blank line draws nothing but still moves down, so the rows keep their
    // places.
    y += kTextLineHeight;
    start = end + 1;
  }
}

void copyText() {
  if (OpenClipboard(theView.window)) {
    SetClipboardTextA(typeViewText().c_str());
    CloseClipboard();
  }
}

// Both buttons hang on the right edge: Copy ends 6 pixels from it, and the wider one ends at width
// - 102, 6 pixels before Copy starts.
void placeButtons(int width, int height) {
  const int y = height - kButtonHeight - 6;
  MoveWindow(GetDlgItem(theView.window, kCopyButton), width - 96, y, 90, kButtonHeight, TRUE);
  MoveWindow(GetDlgItem(theView.window, kContinuumButton), width - 300, y, 198, kButtonHeight,
             TRUE);
}

// Posted, not sent, so the main window handles it after this window's message is finished. The ids
// run in slot order from kFirstContinuumScale.
void scaleSlot(int slot) {
  PostMessageA(theView.owner, WM_COMMAND, MAKEWPARAM(kFirstContinuumScale + slot, 0), 0);
}

bool held(int virtualKey) {
  return (GetKeyState(virtualKey) & 0x8000) != 0;
}

LRESULT CALLBACK typeViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      RECT client{};
      GetClientRect(window, &client);
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(window, &ps);
      // Paints the whole client area, not just the invalid part, because the layout depends on the
      // full size.
      paintTypeViewContent(dc, client.right - client.left, client.bottom - client.top,
                           theView.content);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_SIZE:
      placeButtons(LOWORD(static_cast<std::uintptr_t>(lParam)),
                   HIWORD(static_cast<std::uintptr_t>(lParam)));
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kCopyButton) copyText();
      if (LOWORD(wParam) == kContinuumButton) scaleSlot(kProgramSlot);
      return 0;
    case WM_KEYDOWN:
      if (wParam == 'C' && held(VK_CONTROL)) copyText();
      // The key's distance from F5 is the slot index: F6 gives 1, which is File 2, as the button
      // does.
      if (wParam >= VK_F5 && wParam <= VK_F8) scaleSlot(static_cast<int>(wParam - VK_F5));
      if (wParam == VK_ESCAPE) DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      // No quit message is posted here: closing the view must not end the program's message loop.
      // The cleared handle makes the next showTypeView create a new window.
      theView.window = nullptr;
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

HWND createView(HINSTANCE instance) {
  WNDCLASSA windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = typeViewProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kClassName;
  RegisterClassA(&windowClass);  // a second registration is refused, the first stands
  HWND window = CreateWindowExA(0, kClassName, "KORVA: Type", WS_OVERLAPPEDWINDOW, 10, 10, 1000,
                                800, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return nullptr;
  // Must be set before placeButtons runs below, which finds the buttons through this handle.
  theView.window = window;
  const DWORD style = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP;
  CreateWindowExA(0, "button", "Copy", style, 0, 0, 90, kButtonHeight, window,
                  controlId(kCopyButton), instance, nullptr);
  CreateWindowExA(0, "button", "File 2 to continuum (F6)", style, 0, 0, 198, kButtonHeight, window,
                  controlId(kContinuumButton), instance, nullptr);
  SetToolTipTextA(GetDlgItem(window, kCopyButton),
                  "Copy the type, the nearest references and the MK criteria as text (Ctrl+C)");
  SetToolTipTextA(GetDlgItem(window, kContinuumButton),
                  "Divide File 2 in the main window by the continuum the typing fits (F5 .. F8: "
                  "File 1 .. 4)");
  RECT client{};
  GetClientRect(window, &client);
  // The buttons were created at (0, 0) after the window got its size, so they are placed once
  // here; later sizes come through WM_SIZE.
  placeButtons(client.right - client.left, client.bottom - client.top);
  return window;
}

}  // namespace

void showTypeView(HWND mainWindow, HINSTANCE instance, TypeViewContent content) {
  // A view destroyed with all windows at once (the platform reset) is gone without a word.
  if (theView.window != nullptr && !IsWindow(theView.window)) theView.window = nullptr;
  theView.owner = mainWindow;
  theView.content = std::move(content);
  // If creation fails nothing is shown and no error is reported, but the new content is already
  // stored.
  if (theView.window == nullptr && createView(instance) == nullptr) return;
  ShowWindow(theView.window, SW_SHOW);
  // A view that is already visible would not repaint through ShowWindow alone, so the new content
  // needs this.
  InvalidateRect(theView.window, nullptr, TRUE);
}

HWND typeViewWindow() {
  return theView.window != nullptr && IsWindow(theView.window) ? theView.window : nullptr;
}

std::string typeViewText() {
  return theView.content.result + "\n" + theView.content.criteria;
}

void paintTypeViewContent(HDC dc, int width, int height, const TypeViewContent& content) {
  // The picture keeps at least 200 pixels. A height of 760 gives 470 for it; a height of 400 would
  // leave 110, so it gets 200 and the text runs past the bottom edge.
  const int plotBottom = std::max(200, height - textBoxHeight());
  drawTypePlot(dc, RECT{0, 0, width, plotBottom}, typePlotContentOf(content.picture));
  LOGFONTA font{};
  font.lfHeight = kTextFontHeight;
  font.lfWeight = FW_NORMAL;
  // The zeroed structure keeps the last byte as the terminator that strncpy does not write for a
  // name that fills the count.
  std::strncpy(font.lfFaceName, "Liberation Mono", LF_FACESIZE - 1);
  HFONT fixed = CreateFontIndirectA(&font);
  HGDIOBJ previous = SelectObject(dc, fixed);
  SetTextColor(dc, RGB(0, 0, 0));
  drawLines(dc, 12, plotBottom + 8, content.result);
  // At a width of 1000 both terms are 470; at 1200 the criteria start at 564, and narrower windows
  // keep 470 so the columns don't overlap.
  drawLines(dc, std::max(width * 47 / 100, kCriteriaLeft), plotBottom + 8, content.criteria);
  // The font has to be out of the device context before it is deleted.
  SelectObject(dc, previous);
  DeleteObject(fixed);
}
