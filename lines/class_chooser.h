// Choosing the class of reference lines to lay over the plot, the overlay toggle ("ZEPH") and
// the class's help text.
#pragma once

#include <string>

#include "lines/line_catalogue.h"
#include "platform/winapi.h"
#include "workspace/workspace.h"

// Runs the class chooser owned by `owner` with the names of theLineCatalogue's classes, offering
// only the classes it holds; returns the chosen class (0 .. classCount - 1) or -1 for no choice.
// `fromKeyboard`: the class chosen last (at first the first class) is set and focused on
// opening, so that the arrows and Return choose without the mouse.
int chooseLineClass(HWND owner, bool fromKeyboard = false);

// Command 222: turns an overlay that is on off (selectedClass -1) without asking; otherwise asks
// for a class (as chooseLineClass with `fromKeyboard`) and turns the overlay on with it, or
// leaves it off with selectedClass -1. Repaints the plot either way.
void toggleLineOverlay(Workspace& ws, HWND mainWindow, HWND plotWindow, bool fromKeyboard = false);

// The help lines of a class joined as read, or "no input data" for a class without any.
std::string lineClassHelpText(const LineClass& lineClass);

// Shows the help text of theWorkspace's selected class in a box captioned "Zephyrine", owned by
// `owner`; returns when it is dismissed. A selected class outside 0 .. 19 shows "no input data".
void showLineClassHelp(HWND owner);

// Installs the overlay as the plot's catalogue layer and the help box as its right-press help.
void installLineIdentification();
