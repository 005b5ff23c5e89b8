// What the application shell keeps beside the workspace: the window handles and the client size
// of the main window, and the buffer the file dialogs fill. Commands of every folder take it.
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
