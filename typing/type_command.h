// The "Type" button: types the spectrum of "File 2" as shown against the installed reference
// library, loads the nearest reference into "File 1" and tells the type in a message box.
#pragma once

#include "platform/winapi.h"
#include "workspace/workspace.h"

// Does nothing unless slot 1 is loaded. Types slot 1's points as displayed (without their
// stacking raise) against the library found by findReferenceLibrary (read once, then kept),
// shows the wait cursor meanwhile, writes the nearest reference (flux over continuum, at the
// library's resolution) as a text file into a private temporary folder, loads it into slot 0 as
// opening a file does and removes the folder again. The type, the parameters, the quality and
// the nearest references with their types and distances are then shown in a message box; a
// missing library, a spectrum that cannot be typed or a reference that cannot be written is told
// in one instead, and no slot changes.
void runTypeCommand(Workspace& ws, HWND mainWindow, HWND plotWindow);
