// The offset and smoothing-width buttons and the display switches: small changes of workspace
// fields that the status numbers and the plot show.
#pragma once

#include "workspace/workspace.h"

// Offset "u": stackOffset + 0.1, summed in double and stored as a float. No upper limit.
void raiseStackOffset(Workspace& ws);

// Offset "d": stackOffset - 0.1, then 0.0 if the result is below 0.
void lowerStackOffset(Workspace& ws);

// Smooth "u": smoothWidth + 1, up to the largest int.
void raiseSmoothWidth(Workspace& ws);

// Smooth "d": smoothWidth - 1, then 2 if the result is below 2.
void lowerSmoothWidth(Workspace& ws);

// "Symbol", "Legend", "W on B": 1 if the flag is 0, else 0.
void switchOnIfOff(int& flag);

// "Color": 0 if the flag is 1, else 1.
void switchOffIfOn(int& flag);
