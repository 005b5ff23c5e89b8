// The per-slot buttons: nudges, open, clear; and the rule that names a slot after its file.
#pragma once

#include <string>

#include "platform/winapi.h"
#include "workspace/workspace.h"

// Put before a slot's name on its label control when its file gave vacuum wavelengths, now
// shown in air. In front, so that a narrow control still shows it.
constexpr char kAirFromVacuumMark[] = "vac>air ";

// The request of the program's open and save dialogs for a spectrum file: any file, owned by
// `owner`, the chosen path into `fileNameBuffer` (kFileNameBufferSize), "out" added to a name
// without an extension. The buffer is taken as it stands: the caller empties it first.
OPENFILENAMEA spectrumFileDialog(HWND owner, char* fileNameBuffer);

// The slot the difference spectrum is formed in ("File 3"): its nudge buttons share their place
// in the panel with "delta".
constexpr int kDifferenceSlot = 2;

// Runs command 300 .. 323 (nudges, "o", "c") on the workspace; returns false for any other id.
// Controls of the panel are found by id under mainWindow; fileNameBuffer holds 260 characters.
bool runSlotCommand(Workspace& ws, int command, HWND mainWindow, HWND plotWindow,
                    char* fileNameBuffer);

// Shows slot 2's "+", "-", "u" and "d" buttons and hides "delta" (nudgesShown), or the other way
// round: the two share one place in the panel and are never shown together.
void showDifferenceSlotNudges(HWND mainWindow, bool nudgesShown);

// Reads the file at `path` into slot `slot` and shows it, as opening a file does: rebuilds the
// displayed points, names the slot after the file (label and label control), keeps the whole
// path in sourcePath, fits the view, repaints both windows and, for slot 2, swaps "delta" for
// the slot's nudge buttons. Returns false, with the slot unchanged, when the reader refused the
// file (it has shown its message).
bool loadSpectrumIntoSlot(Workspace& ws, int slot, const char* path, HWND mainWindow,
                          HWND plotWindow);

// The slot name for a path: the text after the last '/' or '\\', at most 20 characters.
std::string slotLabelFromPath(const char* path);
