// The per-slot buttons: nudges, open, clear; and the rule that names a slot after its file.
#pragma once

#include <string>

#include "platform/winapi.h"
#include "workspace/workspace.h"

// Runs command 300 .. 323 (nudges, "o", "c") on the workspace; returns false for any other id.
// Controls of the panel are found by id under mainWindow; fileNameBuffer holds 260 characters.
bool runSlotCommand(Workspace& ws, int command, HWND mainWindow, HWND plotWindow,
                    char* fileNameBuffer);

// Shows slot 2's "+", "-", "u" and "d" buttons and hides "delta" (nudgesShown), or the other way
// round: the two share one place in the panel and are never shown together.
void showDifferenceSlotNudges(HWND mainWindow, bool nudgesShown);

// The slot name for a path: the text after the last '/' or '\\', at most 20 characters.
std::string slotLabelFromPath(const char* path);
