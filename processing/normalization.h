// Normalisation of slot 0 ("File 1"): the pending pick of a level, and its division.
#pragma once

#include "platform/winapi.h"
#include "workspace/workspace.h"

// Command 202 ("Normalize"). Switches a pending normalisation off, or on: then a pending
// rectification is dropped and the point of slot 0 with the highest own flux (the first of equal
// ones) is picked, its displayed flux becoming the level; -1.0 when no point displays above
// -1.0 (normalizeIndex then stays). Repaints the plot.
void normalizeCommand(Workspace& ws, HWND plotWindow);

// The own flux the level stands for: the own flux of the picked point while normalizeLevel is
// its displayed flux, else normalizeLevel less slot 0's stackRaise.
double normalizationOwnLevel(const Workspace& ws);

// True when every finite own flux of slot 0 divided by the own level gives a finite float: the
// level is finite and not 0, and not so small that a quotient overflows.
bool normalizationLevelUsable(const Workspace& ws);

// Divides each own flux of slot 0 by the own level (in extended precision, stored as float) and
// displays the quotient raised by stackRaise, so that the slot stays stacked.
// Needs normalizationLevelUsable.
void divideByNormalizationLevel(Workspace& ws);
