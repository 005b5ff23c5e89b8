// The "Auto" button: the classification run for the spectrum of "File 2", with its messages and
// the loads of the two closest standards into "File 1" and "File 3".
#pragma once

#include "platform/winapi.h"
#include "workspace/workspace.h"

// Does nothing unless slot 1 is loaded. Classifies the file slot 1 was read from (or, with no
// such file recorded, its label in dataPath) against the standards list in startDirectory, with
// the standards in standardsPath; relative paths are taken from startDirectory, which is the
// current directory afterwards. Shows the wait cursor meanwhile. Loads the closest standard into
// slot 0 and the runner-up into slot 2 as opening a file does; a failed load keeps that slot as
// it was. Every failure, skipped standard and missing result is told in one message box.
void runAutoCommand(Workspace& ws, HWND mainWindow, HWND plotWindow);
