// Point symbols of the curves, the continuum and the normalisation marker.
#pragma once

#include "platform/winapi.h"

// Draws the symbol of `kind` about the pixel (x, y) with the current pen and brush: 0 square,
// 1 circle, 2 diagonal cross, 3 triangle with its apex up; any other kind draws nothing. The
// square and the circle leave the current position alone; the cross and the triangle end with a
// move to (x, y), so a polyline continues from the symbol's centre.
void drawSymbol(HDC dc, int x, int y, int kind);
