// What reaches the main window from the keyboard, the wheel and the plot's mouse buttons beyond
// the buttons of the panel.
#pragma once

#include "platform/winapi.h"

// The plot window's procedure: the plot's own, then a step for undo after each mouse button,
// and the wheel's zoom about the pointer (with Shift: the flux axis).
LRESULT CALLBACK plotWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// WM_KEYDOWN of the main window: posts the command of the key's button (its repeat command
// while the key repeats), as a click would but with the notification code 1 of a key, unless
// that button is hidden; keys without a binding do nothing.
void onKeyDown(HWND mainWindow, UINT virtualKey, LPARAM lParam);

// Runs a command: a WindowAction, or a button's command through the command table, then keeps
// a step for undo when something changed. A Copy clicked with Shift held exports instead.
// `fromKeyboard`: sent by a key (a command's notification code 1), which "ZEPH" answers with its
// chooser ready for the keyboard.
void onCommand(int id, bool fromKeyboard = false);
