// The "scale to continuum" command of each slot: the slot's spectrum divided by the pseudo-
// continuum the typing fits, so that a raw spectrum lies on the references' scale (near 1).
#pragma once

#include "platform/winapi.h"
#include "workspace/workspace.h"

// Command ids: 330 + i scales slot i (0 .. 3), sent by a key of the main window and by the Type
// view.
constexpr int kFirstContinuumScale = 330;
constexpr int kLastContinuumScale = kFirstContinuumScale + kSlotCount - 1;

// Divides the own (and displayed) fluxes of loaded slot `slot` by the typing's pseudo-continuum
// of its own points (see scaleToContinuum), then sets the bounds and fits the view, and repaints
// the plot. Like the other edits of a slot it is undone by the next rebuild of the points ("Reset
// Scale", an open). A slot that is not loaded is left alone; one that gives no continuum is told
// so in a box owned by mainWindow, and nothing changes.
void scaleSlotToContinuum(Workspace& ws, int slot, HWND mainWindow, HWND plotWindow);
