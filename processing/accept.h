// Accept: applies the pending normalisation or rectification to slot 0 and offers to save it.
#pragma once

#include "workspace/shell.h"
#include "workspace/workspace.h"

// Command 204 ("Accept"). A pending rectification divides slot 0 by the continuum and leaves
// bounds and view; a pending normalisation divides it by the level, then recomputes the bounds
// and fits the view. Either then repaints the plot and shows the save dialog (owned by the main
// window, default extension "out"); a confirmed name is written by writeSpectrumFile, and a
// failed write offers the dialog again until a write succeeds or the user cancels. The
// division works on slot 0's own points, and the displayed ones follow them. With
// neither pending nothing happens. A continuum of fewer than two points or a level that cannot
// divide (0, not finite, or overflowing a quotient) divides nothing: the mode stays pending and
// a box owned by the main window says why.
void acceptCommand(Workspace& ws, Shell& shell);
