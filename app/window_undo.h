// Undo and redo for the main window: the history of the process's workspace and of what the
// panel shows of it.
#pragma once

#include "app/undo_history.h"

// The history the window's undo and redo walk.
extern UndoHistory theUndoHistory;

// Starts the history at the workspace and panel as they stand (after start-up).
void startWindowUndo();

// Keeps a step when the workspace or the panel changed since the last one; called after every
// command, mouse edit, wheel turn and opened file. Moves by a repeating button ("=>", "<=", a
// slot's "+" or "-"; `command` its id or its repeat's) one after another make one step.
void recordWindowStep(int command = 0);

// Undo (redo false) or redo one step: the workspace, the slot labels and the swap of "delta"
// with slot 2's nudges come back, and both windows are repainted. Nothing to take back does
// nothing; no file is touched.
void undoWindowStep(bool redo);
