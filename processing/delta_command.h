// The "delta" button: the difference of "File 1" and "File 2" formed in "File 3".
#pragma once

#include "workspace/shell.h"
#include "workspace/workspace.h"

// Command 225: unless slot 0 or 1 is not loaded (then nothing happens), makeDifference, slot 2's
// label control reads "delta", plot and main window are repainted, and slot 2's nudge buttons
// take the place of "delta". Points are not rebuilt; bounds and view stay.
void deltaCommand(Workspace& ws, Shell& shell, int command);
