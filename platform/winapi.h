// The subset of the desktop windowing, drawing, dialog and file services that KORVA calls, under
// the names its code uses. Declared here from what the program expects of each call and
// implemented in platform/qt/ on Qt 6 Widgets. Constant values are our own unless the program
// relies on one (the pushed bit 4, OK = 1, Cancel = 2).
#pragma once

#include <cstdint>

// ---- Scalar and handle types ---------------------------------------------------------------

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;  // 32 bits, as the program's integer view expects
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using ATOM = WORD;
using COLORREF = DWORD;  // 0x00bbggrr
using LPCSTR = const char*;
using LPSTR = char*;
using LPVOID = void*;

#define WINAPI
#define CALLBACK
#define TRUE 1
#define FALSE 0

struct PlatformWindow;
struct PlatformInstance;
struct PlatformDeviceContext;
struct PlatformGdiObject;
struct PlatformIcon;
struct PlatformCursor;
struct PlatformMenu;
struct PlatformPicture;

using HWND = PlatformWindow*;
using HINSTANCE = PlatformInstance*;
using HDC = PlatformDeviceContext*;
using HGDIOBJ = PlatformGdiObject*;
using HPEN = PlatformGdiObject*;
using HBRUSH = PlatformGdiObject*;
using HFONT = PlatformGdiObject*;
using HICON = PlatformIcon*;
using HCURSOR = PlatformCursor*;
using HMENU = PlatformMenu*;
using HENHMETAFILE = PlatformPicture*;
using HANDLE = void*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// ---- Packing helpers -----------------------------------------------------------------------

constexpr WORD LOWORD(std::uintptr_t v) {
  return static_cast<WORD>(v & 0xffff);
}
constexpr WORD HIWORD(std::uintptr_t v) {
  return static_cast<WORD>((v >> 16) & 0xffff);
}
constexpr int GET_X_LPARAM(LPARAM lp) {
  return static_cast<std::int16_t>(lp & 0xffff);
}
constexpr int GET_Y_LPARAM(LPARAM lp) {
  return static_cast<std::int16_t>((lp >> 16) & 0xffff);
}
constexpr LPARAM MAKELPARAM(int low, int high) {
  return static_cast<LPARAM>(static_cast<DWORD>((static_cast<DWORD>(low) & 0xffff) |
                                                ((static_cast<DWORD>(high) & 0xffff) << 16)));
}
constexpr WPARAM MAKEWPARAM(int low, int high) {
  return static_cast<WPARAM>(static_cast<DWORD>(MAKELPARAM(low, high)));
}
constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xff) | ((g & 0xff) << 8) | ((b & 0xff) << 16));
}
constexpr int GetRValue(COLORREF c) {
  return static_cast<int>(c & 0xff);
}
constexpr int GetGValue(COLORREF c) {
  return static_cast<int>((c >> 8) & 0xff);
}
constexpr int GetBValue(COLORREF c) {
  return static_cast<int>((c >> 16) & 0xff);
}

// ---- Structures ----------------------------------------------------------------------------

struct POINT {
  LONG x;
  LONG y;
};

struct RECT {
  LONG left;
  LONG top;
  LONG right;   // exclusive
  LONG bottom;  // exclusive
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

// lParam of WM_CREATE.
struct CREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;  // the part of the client area that needs painting
};

constexpr int LF_FACESIZE = 32;

struct LOGFONTA {
  LONG lfHeight;  // 0: the surface's default height; > 0 cell height; < 0 character height
  LONG lfWidth;
  LONG lfEscapement;  // tenths of a degree, counter-clockwise
  LONG lfOrientation;
  LONG lfWeight;  // FW_NORMAL, FW_BOLD
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};

struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;  // pairs of "name\0pattern\0", ended by an extra "\0"
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // 1-based index of the selected filter pair
  LPSTR lpstrFile;     // in: initial name (usually empty); out: the chosen path
  DWORD nMaxFile;      // size of lpstrFile in characters, terminator included
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;  // null: the current directory
  LPCSTR lpstrTitle;       // null: the dialog's own title
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;  // appended (with a dot) to a typed name that has no extension
  LPARAM lCustData;
  LPVOID lpfnHook;
  LPCSTR lpTemplateName;
};

constexpr DWORD OFN_OVERWRITEPROMPT = 0x0002;  // the save dialog asks before replacing a file

// ---- Messages ------------------------------------------------------------------------------

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_USER = 0x0400;

// Keys, the wheel and dropped files. Our own values and packing:
// WM_KEYDOWN, WM_KEYUP: wParam the virtual key (VK_...), lParam kKeyRepeatBit while the key is
// held and repeats. GetKeyState tells the modifier keys held with the message.
// WM_MOUSEWHEEL: HIWORD(wParam) the signed turn (kWheelDelta a notch, up positive), LOWORD(wParam)
// the MK_ keys held; lParam the pointer in the client area of the window it is sent to.
// DefWindowProcA hands a wheel turn a child does not take to its parent.
// WM_DROPFILES: wParam the HDROP of files dropped on a window that accepts them.
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_DROPFILES = 0x0233;
constexpr LPARAM kKeyRepeatBit = LPARAM{1} << 30;
constexpr int kWheelDelta = 120;
constexpr WORD MK_SHIFT = 0x0004;
constexpr WORD MK_CONTROL = 0x0008;

// Virtual keys: letters and digits are their upper-case characters ('A', '7').
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12;  // Alt
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_PRIOR = 0x21;  // Page Up
constexpr UINT VK_NEXT = 0x22;   // Page Down
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_F1 = 0x70;
constexpr UINT VK_F5 = 0x74;
constexpr UINT VK_F6 = 0x75;
constexpr UINT VK_F7 = 0x76;
constexpr UINT VK_F8 = 0x77;
constexpr UINT VK_OEM_PLUS = 0xBB;   // "=" and "+", the keypad's too
constexpr UINT VK_OEM_MINUS = 0xBD;  // "-" and "_", the keypad's too

constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr LRESULT BST_UNCHECKED = 0;
constexpr LRESULT BST_CHECKED = 1;
constexpr LRESULT BST_PUSHED = 4;  // the pushed bit of BM_GETSTATE
constexpr WORD BN_CLICKED = 0;

// ---- Styles --------------------------------------------------------------------------------

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;

constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
constexpr DWORD BS_CENTER = 0x0300;
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;

constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_CONTEXTHELP = 0x2000;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWDEFAULT = 10;

// ---- Dialog and message box results and styles ---------------------------------------------

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_SAVEDISCARDCANCEL = 0x0008;  // our own: "Save" IDYES, "Discard" IDNO, "Cancel"
constexpr UINT MB_ICONERROR = 0x0010;
constexpr UINT MB_ICONINFORMATION = 0x0040;

// ---- Stock objects, pens, fonts, modes -----------------------------------------------------

constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;

constexpr UINT CF_ENHMETAFILE = 14;

// Resource identifiers for the system cursors and icons.
#define IDC_ARROW (reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(32512)))
#define IDC_CROSS (reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(32515)))
#define IDC_WAIT (reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(32514)))
#define IDI_APPLICATION (reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(32512)))

// ---- Window classes, windows and messages (USER32) -----------------------------------------

ATOM RegisterClassA(const WNDCLASSA* windowClass);
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                     LPVOID param);
inline HWND CreateWindowA(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                          LPVOID param) {
  return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menuOrId,
                         instance, param);
}
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
BOOL ShowWindow(HWND window, int showMode);
BOOL UpdateWindow(HWND window);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowTextA(HWND window, LPCSTR text);
int GetWindowTextA(HWND window, LPSTR buffer, int bufferSize);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);  // position relative to the parent's client area
HWND GetDlgItem(HWND parent, int id);
// Gives the keyboard focus to a window (a control of a dialog); returns the one that had it.
HWND SetFocus(HWND window);
HWND GetParent(HWND window);

// Control ids travel in the menu argument of CreateWindowExA for child windows.
inline HMENU controlId(int id) {
  return reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id));
}

BOOL GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
void PostQuitMessage(int exitCode);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT intervalMs, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT_PTR id);

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);  // rect null: the whole window
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Bit 0x8000 set while the key (VK_SHIFT, VK_CONTROL, VK_MENU) is held, as of the input message
// being handled.
short GetKeyState(int virtualKey);

// Our own: the text shown when the pointer rests on a window (a button of the panel).
BOOL SetToolTipTextA(HWND window, LPCSTR text);
// Our own: the name assistive tools (screen readers) give a window, in place of its caption.
BOOL SetAccessibleNameA(HWND window, LPCSTR name);

// ---- Dropped files (SHELL32) ---------------------------------------------------------------

struct PlatformDrop;
using HDROP = PlatformDrop*;

// Lets the window receive WM_DROPFILES for files dropped on it or on its children.
void DragAcceptFiles(HWND window, BOOL accept);
// index 0xFFFFFFFF: the number of files. Otherwise copies the index-th path (cut to the buffer)
// and returns its length; a null buffer returns the length only.
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT bufferSize);
// The drop's point in the client area of the accepting window.
BOOL DragQueryPoint(HDROP drop, POINT* point);
void DragFinish(HDROP drop);

// Opens a document with the desktop's program for it (operation "open"). Greater than 32 on
// success.
INT_PTR ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                      LPCSTR directory, int showMode);

// ---- Dialogs from a dialog template --------------------------------------------------------

// One control of a dialog template; positions and sizes in dialog units.
struct DialogItemTemplate {
  LPCSTR className;  // "button" or "static"
  LPCSTR text;
  int id;       // -1 for a static without an id
  DWORD style;  // BS_AUTORADIOBUTTON, BS_PUSHBUTTON, BS_DEFPUSHBUTTON, SS_CENTER, WS_GROUP...
  int x;
  int y;
  int width;
  int height;
};

// A dialog held as a table in the program, looked up by name by DialogBoxParamA.
struct DialogTemplate {
  LPCSTR name;
  LPCSTR caption;
  DWORD style;  // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CONTEXTHELP
  LPCSTR fontFace;
  int fontPointSize;
  int x;
  int y;
  int width;
  int height;
  const DialogItemTemplate* items;
  int itemCount;
};

// Makes a template known under its name; the program registers its own at start.
void RegisterDialogTemplate(const DialogTemplate* dialogTemplate);

// Runs the named dialog modally. Returns the value given to EndDialog, or -1 if the dialog
// cannot be created. Escape and the close box send WM_COMMAND with IDCANCEL.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc,
                        LPARAM initParam);
inline INT_PTR DialogBoxA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
  return DialogBoxParamA(instance, templateName, owner, proc, 0);
}
BOOL EndDialog(HWND dialog, INT_PTR result);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);

// ---- Drawing (GDI32) -----------------------------------------------------------------------

HGDIOBJ GetStockObject(int which);
HPEN CreatePen(int style, int width, COLORREF color);
HFONT CreateFontIndirectA(const LOGFONTA* font);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);  // returns the object it replaced
BOOL DeleteObject(HGDIOBJ object);
COLORREF SetTextColor(HDC dc, COLORREF color);  // returns the previous colour
int SetBkMode(HDC dc, int mode);                // returns the previous mode
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);

// A picture: recording on a reference device into memory (file null, frame null: computed).
HDC CreateEnhMetaFileA(HDC reference, LPCSTR file, const RECT* frame, LPCSTR description);
HENHMETAFILE CloseEnhMetaFile(HDC pictureDc);
BOOL DeleteEnhMetaFile(HENHMETAFILE picture);
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

// ---- Clipboard -----------------------------------------------------------------------------

BOOL OpenClipboard(HWND owner);
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE data);  // CF_ENHMETAFILE with an HENHMETAFILE
BOOL CloseClipboard();
// The picture on the clipboard (CF_ENHMETAFILE), owned by the clipboard; null if none.
HANDLE GetClipboardData(UINT format);

// Our own: places `text` (UTF-8) on the clipboard as plain text, replacing what was there.
BOOL SetClipboardTextA(LPCSTR text);

// Our own: writes a picture to a file as PNG, SVG or PDF, chosen by the name's extension, drawn
// width x height pixels (the picture scaled to fit, centred, on white). A PNG at the size of the
// picture's frame is its clipboard image pixel for pixel. FALSE, with nothing written, for
// another extension or a failed write.
BOOL SavePictureFileA(HENHMETAFILE picture, LPCSTR path, int width, int height);
// Our own: the width and height of a picture's frame, in pixels.
BOOL GetPictureSize(HENHMETAFILE picture, int* width, int* height);

// ---- Common dialogs (COMDLG32) -------------------------------------------------------------

BOOL GetOpenFileNameA(OPENFILENAMEA* dialog);
BOOL GetSaveFileNameA(OPENFILENAMEA* dialog);

// ---- Process (KERNEL32) --------------------------------------------------------------------

DWORD GetCurrentDirectoryA(DWORD bufferSize, LPSTR buffer);  // length without terminator
BOOL SetCurrentDirectoryA(LPCSTR path);
HINSTANCE GetModuleHandleA(LPCSTR moduleName);
// Our own: the program's index-th command-line argument (1 the first after the program's name),
// null past the last.
LPCSTR GetCommandLineArgumentA(int index);

// The program's entry point, defined by the program and called by the platform's main.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showMode);
