// Mouse capture, pointer shapes and icons.
#pragma once

#include "platform/winapi.h"

// Drops the capture if `window` holds it (the window is going away).
void forgetCaptureOf(HWND window);
// Gives a top-level window its class icon.
void applyClassIcon(HWND window, HICON icon);
// The resource name of the pointer shape last set (IDC_ARROW, IDC_CROSS, IDC_WAIT) or null.
LPCSTR currentCursorName();
// Back to the arrow with no capture (test reset).
void resetInputState();
