// The two-column spectrum text format: reading into a slot, writing slot 0.
#pragma once

#include "platform/winapi.h"
#include "workspace/workspace.h"

// Reads the file at `path` into slot `slot`: sets sourcePoints, pointCount and loaded. Returns
// the slot index, or -1 after showing "Error opening file" with the path and the reason on the
// lines below (owned by `owner`) when the file cannot be read, or a box naming the file when it holds no data line; then nothing changes. A file
// whose content is FITS goes to the FITS reader (fits_spectrum.h), and a box names the file and
// the reason when it holds no readable spectrum; `convertedToAir` (may be null) then tells whether
// its vacuum wavelengths were converted to air, and is false for a text file. More samples than
// kMaxPoints: the first ones are kept, after a warning shown before the slot changes.
int readSpectrumFile(Workspace& ws, int slot, const char* path, HWND owner,
                     bool* convertedToAir = nullptr);

// Writes slot 0's own points to `path` ("%8.2f %f" lines): the displayed points without the
// stacking raise. Replaces the file whole. On failure shows a message box naming the file and
// saying why (owned by `owner`), leaves any existing file untouched and returns false.
bool writeSpectrumFile(const Workspace& ws, const char* path, HWND owner);
