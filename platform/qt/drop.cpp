/*
 * Carries files dropped on a widget to the window procedure of a window that accepts them. Paths
 * taken from Qt's drag data go to deliverDrop, which climbs the parent chain to a window
 * registered through DragAcceptFiles. That window gets the address of a local record as its drop
 * handle, and the query functions read the record while the message is handled.
 */
#include "platform/qt/drop.h"

#include <QUrl>
#include <algorithm>
#include <cstring>
#include <set>

#include "platform/qt/app_instance.h"
#include "platform/qt/window_record.h"

struct PlatformDrop {
  std::vector<std::string> paths;  // the dropped files
  POINT point;                     // in the accepting window's client area
};

namespace {

std::set<HWND>& acceptingWindows() {
  static std::set<HWND> windows;
  return windows;
}

}  // namespace

std::vector<std::string> localFilesOf(const QMimeData* data) {
  std::vector<std::string> paths;
  if (data == nullptr) return paths;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) paths.push_back(bytesFromText(url.toLocalFile()));
  }
  return paths;
}

bool deliverDrop(HWND window, const std::vector<std::string>& paths, POINT point) {
  if (paths.empty()) return false;
  // Liveness is tested first, so neither the lookup nor the parent link is used with a dead
  // handle. Each step up moves the point into the parent's client area: (5, 7) in a child at (20,
  // 30) with a border of 1 becomes (26, 38).
  while (isLiveWindow(window) && acceptingWindows().count(window) == 0) {
    if (window->parent == nullptr) return false;
    RECT place{};
    GetWindowRect(window, &place);
    point.x += place.left + window->borderPixels;
    point.y += place.top + window->borderPixels;
    window = window->parent;
  }
  if (!isLiveWindow(window)) return false;
  // SendMessageA returns only after the handler has run, so a local record is enough; a handler
  // must not keep the handle afterwards.
  PlatformDrop drop{paths, point};
  SendMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(&drop), 0);
  return true;
}

void DragAcceptFiles(HWND window, BOOL accept) {
  if (!isLiveWindow(window) || !window->widget) return;
  if (accept) {
    acceptingWindows().insert(window);
  } else {
    acceptingWindows().erase(window);
  }
  window->widget->setAcceptDrops(accept != FALSE);
}

// Returns the full length without the terminator, even if the copy is cut: "/a/bc" with a buffer
// of 4 stores "/a/" and returns 5.
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT bufferSize) {
  if (drop == nullptr) return 0;
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(drop->paths.size());
  if (index >= drop->paths.size()) return 0;
  const std::string& path = drop->paths[index];
  if (buffer != nullptr && bufferSize > 0) {
    const std::size_t copied = std::min<std::size_t>(path.size(), bufferSize - 1);
    std::memcpy(buffer, path.data(), copied);
    buffer[copied] = '\0';
  }
  return static_cast<UINT>(path.size());
}

BOOL DragQueryPoint(HDROP drop, POINT* point) {
  if (drop == nullptr || point == nullptr) return FALSE;
  *point = drop->point;
  return TRUE;
}

// The drop lives for the WM_DROPFILES message only; nothing to release.
void DragFinish(HDROP) {}
