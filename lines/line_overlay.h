// The catalogue layer of the plot: the lines of one class as ticks with labels near the top of
// the plot, its bands as bars.
#pragma once

#include "lines/line_catalogue.h"
#include "platform/winapi.h"
#include "workspace/workspace.h"

// Draws `lineClass` on a plot of width x height pixels showing `view`, with the pen, font, text
// colour and background mode selected in `dc`. An entry is drawn only when its column lies
// strictly inside 5 % .. 95 % of the width; odd entries stand 16 pixels higher. A "Band" entry
// closes a bar from the entry before it (drawn even when that start is out of view); a "Band"
// entry first in its list has no start and is left out.
void drawLineClass(HDC dc, int width, int height, const ViewWindow& view,
                   const LineClass& lineClass);

// The plot's catalogue layer: class `classIndex` of theLineCatalogue over theWorkspace's view.
// An index outside 0 .. 19 draws nothing.
void drawLineOverlay(HDC dc, int width, int height, int classIndex);
