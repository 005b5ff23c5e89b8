// FITS spectra opened into a slot: the window-facing read with its message boxes.
#pragma once

#include "platform/winapi.h"
#include "workspace/workspace.h"

// Put before a slot's name on its label control when its file gave vacuum wavelengths, now
// shown in air. In front, so that a narrow control still shows it.
constexpr char kAirFromVacuumMark[] = "vac>air ";

// Reads the FITS spectrum at `path` into slot `slot` like readSpectrumFile: sets sourcePoints,
// pointCount and loaded, and returns the slot. When the file holds no readable spectrum, shows
// a message box naming the file and the reason (owned by `owner`) and returns -1; then nothing
// changes. More than kMaxPoints samples: the first ones are kept, after a warning shown before
// the slot changes. `convertedToAir` (may be null) tells whether vacuum wavelengths were
// converted to air.
int readFitsSpectrumFile(Workspace& ws, int slot, const char* path, HWND owner,
                         bool* convertedToAir);
