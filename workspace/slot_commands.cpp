#include "workspace/slot_commands.h"

#include <cstdio>
#include <cstring>

#include "workspace/command_ids.h"
#include "workspace/shell.h"
#include "workspace/spectrum_file.h"

namespace {

constexpr int kFirstNudgeCommand = slotButtonId(0, 0);      // "+" and "-" of slots 0..3, in pairs
constexpr int kFirstFluxNudgeCommand = slotButtonId(0, 2);  // "u" and "d" of slots 0..3, in pairs
constexpr int kFirstOpenCommand = slotButtonId(0, 4);
constexpr int kFirstClearCommand = slotButtonId(0, 5);
constexpr std::size_t kSlotNameChars = 20;
constexpr double kNudgeFraction = 0.0005;  // of the visible span, per press

enum class Nudge { WavelengthUp, WavelengthDown, FluxUp, FluxDown };

// Only marks the whole client area, background included; the drawing waits for a later WM_PAINT.
void repaint(HWND window) {
  InvalidateRect(window, nullptr, TRUE);
}

// Moves every displayed point of the slot, and its own point with it, by one step of the
// visible span.
void nudgeSlot(Workspace& ws, int slot, Nudge nudge, HWND plotWindow) {
  const bool wavelength = nudge == Nudge::WavelengthUp || nudge == Nudge::WavelengthDown;
  // The flux span in flux units: a view counting in a smaller unit moves the slot by as much of
  // what is seen.
  const double span = wavelength ? ws.view.xSpan : ws.view.ySpan / fluxScale(ws.view);
  const bool up = nudge == Nudge::WavelengthUp || nudge == Nudge::FluxUp;
  // The step is kept as a float, like every stored spectral value, and added in double.
  const float step = static_cast<float>(span * kNudgeFraction);
  const double signedStep = up ? step : -static_cast<double>(step);
  SpectrumSlot& s = ws.slots[slot];
  for (int j = 0; j < s.pointCount; ++j) {
    for (SpectrumPoint* points : {s.plotPoints, s.ownPoints}) {
      float& value = wavelength ? points[j].wavelength : points[j].flux;
      value = static_cast<float>(value + signedStep);
    }
  }
  repaint(plotWindow);
}

void openIntoSlot(Workspace& ws, int slot, HWND mainWindow, HWND plotWindow, char* fileNameBuffer) {
  fileNameBuffer[0] = '\0';
  OPENFILENAMEA dialog = spectrumFileDialog(mainWindow, fileNameBuffer);
  if (!GetOpenFileNameA(&dialog)) return;
  loadSpectrumIntoSlot(ws, slot, fileNameBuffer, mainWindow, plotWindow);
}

void clearSlot(Workspace& ws, int slot, HWND mainWindow, HWND plotWindow) {
  // Only the flag falls: the points, pointCount, label and sourcePath stay in the slot.
  ws.slots[slot].loaded = 0;
  const std::string caption = "File " + std::to_string(slot + 1);
  SetWindowTextA(GetDlgItem(mainWindow, kFirstSlotLabel + slot), caption.c_str());
  // "Reset Scale" runs after this command and rebuilds what is still loaded.
  PostMessageA(mainWindow, WM_COMMAND, kResetScale, 0);
  repaint(plotWindow);
  repaint(mainWindow);
  if (slot == kDifferenceSlot) showDifferenceSlotNudges(mainWindow, false);
}

}  // namespace

OPENFILENAMEA spectrumFileDialog(HWND owner, char* fileNameBuffer) {
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = "All Files (*.*)\0*.*\0All Files (*.*)\0*.*\0\0";
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = fileNameBuffer;
  dialog.nMaxFile = kFileNameBufferSize;
  dialog.lpstrDefExt = "out";
  return dialog;
}

void showDifferenceSlotNudges(HWND mainWindow, bool nudgesShown) {
  ShowWindow(GetDlgItem(mainWindow, kDelta), nudgesShown ? SW_HIDE : SW_SHOW);
  const int nudgeIds[] = {slotButtonId(kDifferenceSlot, 0), slotButtonId(kDifferenceSlot, 1),
                          slotButtonId(kDifferenceSlot, 2), slotButtonId(kDifferenceSlot, 3)};
  for (int id : nudgeIds) ShowWindow(GetDlgItem(mainWindow, id), nudgesShown ? SW_SHOW : SW_HIDE);
}

bool loadSpectrumIntoSlot(Workspace& ws, int slot, const char* path, HWND mainWindow,
                          HWND plotWindow) {
  bool convertedToAir = false;
  if (readSpectrumFile(ws, slot, path, mainWindow, &convertedToAir) == -1) return false;
  // Must follow the read at once: the slot already counts as loaded with the new pointCount, while
  // its plot points are still the old ones.
  rebuildPlotPoints(ws);
  SpectrumSlot& target = ws.slots[slot];
  const std::string name = slotLabelFromPath(path);
  // A file name may hold a percent sign, hence the "%s"; snprintf cuts what does not fit and still
  // terminates it.
  std::snprintf(target.label, sizeof target.label, "%s", name.c_str());
  std::snprintf(target.sourcePath, sizeof target.sourcePath, "%s", path);
  // The mark goes on the control only: the label itself stays the file's name.
  const std::string shown = convertedToAir ? kAirFromVacuumMark + name : name;
  SetWindowTextA(GetDlgItem(mainWindow, kFirstSlotLabel + slot), shown.c_str());
  fitView(ws);
  repaint(plotWindow);
  repaint(mainWindow);
  if (slot == kDifferenceSlot) showDifferenceSlotNudges(mainWindow, true);
  return true;
}

bool runSlotCommand(Workspace& ws, int command, HWND mainWindow, HWND plotWindow,
                    char* fileNameBuffer) {
  if (command < kFirstNudgeCommand || command > kLastSlotCommand) return false;
  // Ranges are tested in ascending order, so each branch needs only its upper bound. In a paired
  // range offset / 2 is the slot and an even offset means up: offset 5 is slot 2, down.
  if (command < kFirstFluxNudgeCommand) {
    const int offset = command - kFirstNudgeCommand;
    nudgeSlot(ws, offset / 2, offset % 2 == 0 ? Nudge::WavelengthUp : Nudge::WavelengthDown,
              plotWindow);
  } else if (command < kFirstOpenCommand) {
    const int offset = command - kFirstFluxNudgeCommand;
    nudgeSlot(ws, offset / 2, offset % 2 == 0 ? Nudge::FluxUp : Nudge::FluxDown, plotWindow);
  } else if (command < kFirstClearCommand) {
    openIntoSlot(ws, command - kFirstOpenCommand, mainWindow, plotWindow, fileNameBuffer);
  } else {
    clearSlot(ws, command - kFirstClearCommand, mainWindow, plotWindow);
  }
  // True says the id belonged here, even when the dialog was cancelled or the file refused.
  return true;
}

std::string slotLabelFromPath(const char* path) {
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') name = p + 1;
  }
  std::size_t length = strnlen(name, kSlotNameChars);
  // A cut inside a UTF-8 character would leave half of it: keep only whole characters.
  auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
  // With 20 characters counted, name[20] is still inside the string, at worst its NUL. Nineteen
  // ASCII letters and a two-byte character put a continuation byte there; length steps back to 19,
  // dropping the lead byte too.
  if (length == kSlotNameChars && continuation(name[length])) {
    while (length > 0 && continuation(name[length])) --length;
  }
  return std::string(name, length);
}
