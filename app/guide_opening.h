// F1: the user guide, shown by the desktop's viewer, or a box that says where it is.
#pragma once

#include <filesystem>

#include "platform/winapi.h"

// Opens `guide` with the desktop's program for it. When the file is not there, or no program
// opens it, a box owned by `owner` says where the guide is instead (never nothing at all).
void openGuide(HWND owner, const std::filesystem::path& guide);
