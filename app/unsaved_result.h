// The accepted result of File 1 that has not been saved, and the question asked before closing
// the window loses it.
#pragma once

#include "workspace/shell.h"
#include "workspace/workspace.h"

// Runs "Accept" (command 204) and remembers its result when the division was made and no save
// offered with it was written.
void acceptAndNote(Workspace& ws, Shell& shell);

// True while File 1 shows the result of an Accept that was not saved, as accepted.
bool holdsUnsavedResult(const Workspace& ws);

// Asked before the main window closes: with an unsaved accepted result, a box offers Save (the
// save dialog; a written file lets the window close), Discard and Cancel. Returns whether the
// window may close.
bool mayCloseWindow(Workspace& ws, Shell& shell);

// Forgets any remembered result (a new window).
void forgetUnsavedResult();
