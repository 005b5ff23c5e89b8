// The main window: its procedure and its creation.
#pragma once

#include "platform/winapi.h"
#include "workspace/shell.h"

// The main window procedure.
LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers both window classes and creates and shows the main window; returns it (null on
// failure). WinMain calls this and then runs the message loop; tests call it directly.
HWND createMainWindow(HINSTANCE instance, int showMode);
