// The catalogue layer of the plot: the reference lines of the selected line class, drawn first
// among the content layers. The line identification code draws it; the plot only calls it, so
// the plot does not depend on the catalogue.
#pragma once

#include "platform/winapi.h"

// Draws the lines of class `classIndex` on a plot of width x height pixels, with the frame pen,
// the upright font, the frame text colour and the transparent background the paint has set.
using CatalogueLayerProc = void (*)(HDC dc, int width, int height, int classIndex);

// Installs the procedure every paint calls while lineOverlayOn is set; null removes it, and with
// none installed the layer is empty.
void setCatalogueLayer(CatalogueLayerProc proc);

// The procedure installed now, or null.
CatalogueLayerProc catalogueLayer();

// Shows the help text of the selected line class in a box owned by `owner`. The plot calls it on
// a right press while the overlay is on and no rectification is shown.
using LineHelpProc = void (*)(HWND owner);

// Installs the procedure for the plot's right press; null removes it (the press then does
// nothing).
void setLineHelpProc(LineHelpProc proc);

// The procedure installed now, or null.
LineHelpProc lineHelpProc();
