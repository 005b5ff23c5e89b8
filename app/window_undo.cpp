/*
 * Ties the undo history to the main window. The panel's texts and button visibility live only in
 * its controls, so they are read from there for each step and written back when a step is undone
 * or redone. The history must be started before the first step is recorded.
 */
#include "app/window_undo.h"

#include "workspace/command_ids.h"
#include "workspace/shell.h"
#include "workspace/slot_commands.h"

UndoHistory theUndoHistory;

namespace {

PanelShown panelShown() {
  PanelShown panel{};
  for (int i = 0; i < kSlotCount; ++i) {
    // Starts zeroed, so a label that cannot be read counts as empty text.
    char text[kLabelSize + 16] = {};
    GetWindowTextA(GetDlgItem(theShell.mainWindow, kFirstSlotLabel + i), text, sizeof text);
    panel.labelTexts[i] = text;
  }
  panel.differenceNudgesShown =
      IsWindowVisible(GetDlgItem(theShell.mainWindow, slotButtonId(kDifferenceSlot, 0))) != 0;
  return panel;
}

void showPanel(const PanelShown& panel) {
  for (int i = 0; i < kSlotCount; ++i) {
    SetWindowTextA(GetDlgItem(theShell.mainWindow, kFirstSlotLabel + i),
                   panel.labelTexts[i].c_str());
  }
  showDifferenceSlotNudges(theShell.mainWindow, panel.differenceNudgesShown);
}

// The run a command's step joins: the button it repeats, or 0 for a command of its own.
int repeatingRun(int command) {
  // The first press and its repeats give the same run: kWavelengthUp followed by
  // kWavelengthUpRepeat both yield kWavelengthUp, so a held key is undone in one go.
  if (command == kWavelengthUp || command == kWavelengthUpRepeat) return kWavelengthUp;
  if (command == kWavelengthDown || command == kWavelengthDownRepeat) return kWavelengthDown;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (command == slotButtonId(slot, 0) || command == slotButtonId(slot, 1)) return command;
  }
  return 0;
}

}  // namespace

void startWindowUndo() {
  startUndoHistory(theUndoHistory, theWorkspace, panelShown());
}

void recordWindowStep(int command) {
  // Without a main window there is no panel to read.
  if (theShell.mainWindow == nullptr) return;
  recordUndoStep(theUndoHistory, theWorkspace, panelShown(), repeatingRun(command));
}

void undoWindowStep(bool redo) {
  // Goes in as the panel now shown and, when a step was taken, comes out as the one to show.
  PanelShown panel = panelShown();
  const bool moved = redo ? redoStep(theUndoHistory, theWorkspace, panel)
                          : undoStep(theUndoHistory, theWorkspace, panel);
  if (!moved) return;
  showPanel(panel);
  InvalidateRect(theShell.plotWindow, nullptr, TRUE);
  InvalidateRect(theShell.mainWindow, nullptr, TRUE);
}
