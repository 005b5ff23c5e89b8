// The mouse zoom: "Mouse Scale" arms it, a left press anchors a band in the data area, the next
// press turns the band into the new visible window.
#pragma once

#include "platform/winapi.h"
#include "workspace/workspace.h"

// Command 200 ("Mouse Scale"): arms the zoom (mouseScaleState 1), again while armed or dragging,
// and gives the mouse capture to the plot so that the band's presses reach it from anywhere.
void armMouseZoom(Workspace& ws, HWND plotWindow);

// `pixel` moved into the data area of a W x H plot: x into trunc(0.05 W) .. trunc(0.95 W), y
// into trunc(0.125 H) .. trunc(0.875 H).
POINT clampToDataArea(POINT pixel, int width, int height);

// The view the band between two corners (pixels, any order) makes of `old` on a W x H plot:
// the wavelength range cut to multiples of 5 and 10 angstrom, the flux range widened by one
// tenth. A band that would give a width or height of 0 (under 10 angstrom of the old view, or
// a plot not yet painted) keeps the old view: a zero span cannot be painted.
ViewWindow viewFromBand(const ViewWindow& old, POINT first, POINT second, int width, int height);
