/*
 * Forms the difference of the first two slots and brings the label, both windows and the nudge
 * buttons into line with it.
 */
#include "processing/delta_command.h"

#include "processing/difference.h"
#include "workspace/command_ids.h"
#include "workspace/slot_commands.h"

void deltaCommand(Workspace& ws, Shell& shell, int) {
  if (!ws.slots[0].loaded || !ws.slots[1].loaded) return;
  makeDifference(ws);
  // Runs after makeDifference, which writes this label.
  SetWindowTextA(GetDlgItem(shell.mainWindow, kFirstSlotLabel + kDifferenceSlot),
                 ws.slots[kDifferenceSlot].label);
  InvalidateRect(shell.plotWindow, nullptr, TRUE);
  InvalidateRect(shell.mainWindow, nullptr, TRUE);
  showDifferenceSlotNudges(shell.mainWindow, true);
}
