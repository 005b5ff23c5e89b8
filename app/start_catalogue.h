// The line catalogue at start-up: "linedata.dat" of the start directory or, on a first start
// outside any workspace, the catalogue of the installed demo workspace if the user takes it.
#pragma once

#include <filesystem>

#include "classify/installed_share.h"
#include "lines/line_catalogue.h"
#include "platform/winapi.h"

// The installed demo's catalogue, <share folder>/demo/linedata.dat; empty with the folder.
std::filesystem::path installedDemoCatalogue();

// Reads "linedata.dat" of the current directory. When there is none (or it cannot be read) and
// `demoCatalogue` names a file, asks (owned by `owner`) whether to use it and reads it on "Yes";
// "No" leaves the catalogue empty. When there is neither, shows "Error opening line data file
// linedata.dat" with the folder it was looked for in, and leaves the catalogue empty. Either box
// says what stands there instead when it is not a usable catalogue (not a plain file, too large).
void loadStartCatalogue(LineCatalogue& catalogue, HWND owner,
                        const std::filesystem::path& demoCatalogue);
