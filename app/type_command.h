// The "Type" button: types the spectrum of "File 2" as shown against the installed reference
// library, offers the nearest reference for "File 1" and shows what was compared in the Type view.
#pragma once

#include "platform/winapi.h"
#include "workspace/workspace.h"

// Does nothing unless slot 1 is loaded. Types slot 1's points as displayed (without their
// stacking raise) against the library found by findReferenceLibrary (read once, then kept),
// shows the wait cursor meanwhile. The nearest reference (flux over continuum, at the library's
// resolution) goes into slot 0 when slot 0 is empty, or when it holds a spectrum and the user
// answers Yes to replacing it: written as a text file into a private temporary folder, loaded as
// opening a file does, the folder removed again. The Type view then shows the prepared spectrum
// over its references, the result box and the MK criteria. A missing library or a spectrum that
// cannot be typed is told in a message box instead, and nothing changes; a reference that cannot
// be written is told, and the view shown all the same.
void runTypeCommand(Workspace& ws, HWND mainWindow, HWND plotWindow);
