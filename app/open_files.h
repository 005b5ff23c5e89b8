// Spectra given to the program from the desktop: on its command line or dropped on its window.
#pragma once

#include <string>
#include <vector>

#include "platform/winapi.h"
#include "workspace/shell.h"
#include "workspace/workspace.h"

// The files named on the command line, in order ("--" ends the options; every later argument
// is a file).
std::vector<std::string> commandLineFiles();

// Opens the files into File firstSlot + 1 onward, one slot each, as "o" opens a chosen file:
// the same messages for a file that cannot be read, which then takes no slot (the next file
// goes there). Files beyond File 4 are not opened and one box names them.
void openFilesIntoSlots(Workspace& ws, Shell& shell, const std::vector<std::string>& paths,
                        int firstSlot);

// The slot whose row of the panel (its label and buttons) holds a point of the main window's
// client area in a layout, or -1.
int slotRowAt(int fullWidth, POINT point);

// WM_DROPFILES: opens the dropped files, from the slot under the drop point when it lies on a
// slot's row, else from File 1.
void openDroppedFiles(Workspace& ws, Shell& shell, HDROP drop);
