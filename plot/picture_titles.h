// The titles an exported picture of the plot carries beyond what the screen shows: the axis
// titles and the names of the spectra, so a paper can use it as it is.
#pragma once

#include "plot/plot_paint.h"
#include "workspace/workspace.h"

// Whether the flux axis shows normalised spectra: every loaded slot with points has the 95th
// percentile of its own fluxes between 0.8 and 1.3 (a peak normalised to 1, a continuum
// rectified to 1), and the view counts in flux units.
bool showsNormalisedFlux(const Workspace& ws);

// Draws "Wavelength (Å)" under the x labels, "Normalised flux" or "Flux" turned beside the y
// labels, and, unless the legend shows them already, the loaded slots' names (without extension)
// above the frame at the right, each in its slot's colour, in the order of the legend's rows.
// Fonts of `fontHeight`; the text colour is left black.
void drawPictureTitles(const PlotPaint& paint, const Workspace& ws, int fontHeight);
