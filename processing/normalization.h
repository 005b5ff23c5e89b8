// Normalisation of slot 0 ("File 1"): the pending pick of a level, and its division.
#pragma once

#include "platform/winapi.h"
#include "workspace/workspace.h"

// Command 202 ("Normalize"). Switches a pending normalisation off, or on: then a pending
// rectification is dropped and the highest flux of slot 0 (the first of equal ones) becomes the
// level, -1.0 when no flux exceeds -1.0 (normalizeIndex then stays). Repaints the plot.
void normalizeCommand(Workspace& ws, HWND plotWindow);

// True when every finite own flux of slot 0 divided by its own level gives a finite float: the
// level is finite and not 0, and not so small that a quotient overflows. Own values are the
// displayed ones less slot 0's stackRaise; normalizeLevel is a displayed flux.
bool normalizationLevelUsable(const Workspace& ws);

// Divides each own flux of slot 0 by the own level (in extended precision, stored as float) and
// raises the quotient back by stackRaise, so that the slot stays stacked.
// Needs normalizationLevelUsable.
void divideByNormalizationLevel(Workspace& ws);
