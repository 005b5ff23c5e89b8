// Export: the plot's picture, the one "Copy" places on the clipboard, written to a file.
#pragma once

#include "workspace/shell.h"
#include "workspace/workspace.h"

// The sizes the export dialog offers, in pixels; the first is the plot window's own size.
constexpr int kExportSizeCount = 5;

// Asks for a file name (PNG, SVG or PDF by its extension; "png" added to a name without one)
// and a size, records the plot as "Copy" does, with axis titles and the spectra's names, and
// writes it; the clipboard is left as it was. A failed write says so in a box
// and writes nothing. Cancelling either dialog writes nothing.
void exportPlot(Workspace& ws, Shell& shell);

// Registers the size dialog's template (once, at start-up).
void registerExportSizeDialog();

// Dialog item ids: the size choices and the template's name.
constexpr int kFirstExportSize = 700;
inline constexpr char kExportSizeDialog[] = "KORVA_EXPORT_SIZE";
