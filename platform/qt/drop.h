// Files dropped on a window, handed to it as WM_DROPFILES.
#pragma once

#include <QMimeData>
#include <string>
#include <vector>

#include "platform/winapi.h"

// The local files among dragged data, as the program's path bytes, in order.
std::vector<std::string> localFilesOf(const QMimeData* data);

// Sends WM_DROPFILES with these paths, dropped at `point` of its client area, to the window
// or, if it does not accept files, to its nearest ancestor that does. False if none does or no
// path is given.
bool deliverDrop(HWND window, const std::vector<std::string>& paths, POINT point);
