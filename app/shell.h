// What the application shell keeps beside the workspace: the window handles and the client size
// of the main window, and the buffer the file dialogs fill.
#pragma once

#include "platform/winapi.h"

constexpr int kFileNameBufferSize = 260;

struct Shell {
  HINSTANCE instance;  // the program's instance
  HWND mainWindow;     // the "KORVA" window; owner of boxes and dialogs
  HWND plotWindow;     // the "Plot Window" child
  int clientWidth;     // main window client size, pixels
  int clientHeight;
  char fileNameBuffer[kFileNameBufferSize];  // path chosen in the open and save dialogs
};

extern Shell theShell;

// The main window procedure.
LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers both window classes and creates and shows the main window; returns it (null on
// failure). WinMain calls this and then runs the message loop; tests call it directly.
HWND createMainWindow(HINSTANCE instance, int showMode);
