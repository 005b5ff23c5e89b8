// The per-slot buttons: nudges, open, clear; and the rule that names a slot after its file.
#pragma once

#include <string>

#include "platform/winapi.h"
#include "workspace/workspace.h"

// Runs command 300 .. 323 (nudges, "o", "c") on the workspace; returns false for any other id.
// Controls of the panel are found by id under mainWindow; fileNameBuffer holds 260 characters.
bool runSlotCommand(Workspace& ws, int command, HWND mainWindow, HWND plotWindow,
                    char* fileNameBuffer);

// The slot name for a path: the text after the last '/' or '\\', at most 20 characters.
std::string slotLabelFromPath(const char* path);
