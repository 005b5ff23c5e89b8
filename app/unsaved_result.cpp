#include "app/unsaved_result.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "processing/accept.h"
#include "workspace/slot_commands.h"
#include "workspace/spectrum_file.h"

namespace {

std::vector<SpectrumPoint> unsavedPoints;  // File 1 as accepted and not saved; empty: none

std::vector<SpectrumPoint> pointsOfFile1(const Workspace& ws) {
  const SpectrumSlot& slot = ws.slots[0];
  return std::vector<SpectrumPoint>(slot.plotPoints, slot.plotPoints + slot.pointCount);
}

bool samePoints(const std::vector<SpectrumPoint>& a, const std::vector<SpectrumPoint>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(SpectrumPoint)) == 0);
}

// Whether the file named in the buffer was written since `since`.
bool writtenSince(const char* path, std::filesystem::file_time_type since) {
  std::error_code error;
  if (path[0] == '\0' || !std::filesystem::is_regular_file(path, error)) return false;
  const auto written = std::filesystem::last_write_time(path, error);
  return !error && written >= since;
}

}  // namespace

void acceptAndNote(Workspace& ws, Shell& shell) {
  const int modesBefore = ws.normalizeMode + ws.rectifyMode;
  // The system stamps files with a clock that may lag the one read here by a tick.
  const auto started = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(2);
  shell.fileNameBuffer[0] = '\0';
  acceptCommand(ws, shell);
  // A refused Accept keeps its mode pending; a made one clears it.
  if (modesBefore == 0 || ws.normalizeMode + ws.rectifyMode == modesBefore) return;
  if (writtenSince(shell.fileNameBuffer, started)) {
    unsavedPoints.clear();
  } else {
    unsavedPoints = pointsOfFile1(ws);
  }
}

bool holdsUnsavedResult(const Workspace& ws) {
  return !unsavedPoints.empty() && ws.slots[0].loaded &&
         samePoints(unsavedPoints, pointsOfFile1(ws));
}

bool mayCloseWindow(Workspace& ws, Shell& shell) {
  if (!holdsUnsavedResult(ws)) return true;
  const int answer = MessageBoxA(shell.mainWindow,
                                 "File 1 holds an accepted result that has not been saved.\n"
                                 "Save it before closing?",
                                 "KORVA", MB_SAVEDISCARDCANCEL);
  if (answer == IDNO) return true;
  if (answer != IDYES) return false;
  shell.fileNameBuffer[0] = '\0';
  OPENFILENAMEA dialog = spectrumFileDialog(shell.mainWindow, shell.fileNameBuffer);
  while (GetSaveFileNameA(&dialog)) {
    if (writeSpectrumFile(ws, shell.fileNameBuffer, shell.mainWindow)) {
      unsavedPoints.clear();
      return true;
    }
  }
  return false;
}

void forgetUnsavedResult() {
  unsavedPoints.clear();
}
