/*
 * Collects file paths from the command line or a drop and loads them into consecutive slots. Both
 * routes end in openFilesIntoSlots, which records an undo step per loaded file and gathers the
 * paths that found no slot for a single box. A drop first picks its starting slot from the panel
 * row under the mouse.
 */
#include "app/open_files.h"

#include <string_view>

#include "app/window_undo.h"
#include "workspace/slot_commands.h"

std::vector<std::string> commandLineFiles() {
  std::vector<std::string> files;
  bool options = true;
  // Starts at 1 to pass over the program name and ends at the first null argument. Only the first
  // "--" is dropped: "-- a --" yields "a" and "--".
  for (int i = 1; const char* argument = GetCommandLineArgumentA(i); ++i) {
    if (options && std::string_view(argument) == "--") {
      options = false;
      continue;
    }
    files.emplace_back(argument);
  }
  return files;
}

void openFilesIntoSlots(Workspace& ws, Shell& shell, const std::vector<std::string>& paths,
                        int firstSlot) {
  std::string left;
  int slot = firstSlot;
  for (const std::string& path : paths) {
    // With firstSlot 2 and three readable files, the first two fill slots 2 and 3 and the third is
    // listed in the box.
    if (slot >= kSlotCount) {
      left += "\n" + path;
      continue;
    }
    // A file that cannot be read takes no slot: the next file goes where it would have gone.
    if (!loadSpectrumIntoSlot(ws, slot, path.c_str(), shell.mainWindow, shell.plotWindow)) continue;
    ++slot;
    recordWindowStep();
  }
  if (left.empty()) return;
  const std::string text =
      "KORVA holds four spectra, File 1 to File 4. These files were not opened:" + left;
  MessageBoxA(shell.mainWindow, text.c_str(), "Open", MB_OK | MB_ICONINFORMATION);
}

int slotRowAt(int fullWidth, POINT point) {
  for (int i = 0; i < kSlotCount; ++i) {
    // A row is its label and, under it, its seven buttons: 150 by 40 pixels.
    const int left = fullWidth ? 160 * i : 0;
    // Stacked rows start every 60 pixels but are 40 high, so y = 130 hits row 1 (120 to 159) and y
    // = 110 falls in a gap and gives -1.
    const int top = fullWidth ? 60 : 60 + 60 * i;
    if (point.x >= left && point.x < left + 150 && point.y >= top && point.y < top + 40) return i;
  }
  return -1;
}

void openDroppedFiles(Workspace& ws, Shell& shell, HDROP drop) {
  std::vector<std::string> paths;
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    std::string path(DragQueryFileA(drop, i, nullptr, 0), '\0');
    // The length asked for above excludes the terminator; the extra 1 lets it land on the string's
    // own closing null.
    DragQueryFileA(drop, i, path.data(), static_cast<UINT>(path.size() + 1));
    paths.push_back(path);
  }
  POINT at{};
  // Read before DragFinish, which frees the drop handle.
  DragQueryPoint(drop, &at);
  DragFinish(drop);
  const int row = slotRowAt(ws.fullWidth, at);
  openFilesIntoSlots(ws, shell, paths, row < 0 ? 0 : row);
}
