// The table that sends each numbered command of the main window to the code that owns it.
#pragma once

#include "workspace/command_ids.h"
#include "workspace/shell.h"
#include "workspace/workspace.h"

// The text of the About box, after the program's name and version.
extern const char* const kAboutText;

// Runs command `id` on the workspace with the shell's windows; an id without a row does nothing.
void runCommand(Workspace& ws, Shell& shell, int id);
