// The settings file "korva.ini": two directories and four display preferences kept between
// runs, read at start-up and written at shutdown in the start directory.
#pragma once

#include <string>

#include "platform/winapi.h"
#include "workspace/workspace.h"

// Longest path a settings line holds; a longer one would be cut by the reader.
constexpr int kSettingsPathChars = 254;

// Sets both paths to " " and reads "korva.ini" from the current directory (the start directory
// while the main window is created), which it holds on to for writeSettings. A "full width:
// TRUE" line posts "Full Width" (224) to `mainWindow` for each such line; the other settings
// change the workspace at once. A missing file, or anything but a plain file, changes nothing
// else; of a file longer than kOwnTextFileLimit only so much is read; lines that match no key
// and values that do not parse are ignored.
void readSettings(Workspace& ws, HWND mainWindow);

// The eight lines of the settings file for `ws`. A path that the reader could not give back
// whole (longer than kSettingsPathChars, or holding a line end) is written as " ", the value of
// a path not given, so that it cannot spill into the lines after it.
std::string settingsFileText(const Workspace& ws);

// Writes "korva.ini" in ws.startDirectory, made the current directory, replacing the old file
// only when the new one is complete. A start directory whose path was too long to keep (left
// empty) is the folder readSettings last read from. Without a folder to go back to, or when the
// file cannot be written, shows "Error writing INI file" (owned by `mainWindow`) and leaves any
// old file as it was.
void writeSettings(const Workspace& ws, HWND mainWindow);
