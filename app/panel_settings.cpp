#include "app/panel_settings.h"

#include <limits>

void raiseStackOffset(Workspace& ws) {
  ws.stackOffset = static_cast<float>(static_cast<double>(ws.stackOffset) + 0.1);
}

void lowerStackOffset(Workspace& ws) {
  const double lowered = static_cast<double>(ws.stackOffset) - 0.1;
  ws.stackOffset = lowered < 0.0 ? 0.0f : static_cast<float>(lowered);
}

void raiseSmoothWidth(Workspace& ws) {
  // Held for ever, the width stops at the largest int instead of wrapping round to negative.
  if (ws.smoothWidth < std::numeric_limits<int>::max()) ws.smoothWidth += 1;
}

void lowerSmoothWidth(Workspace& ws) {
  ws.smoothWidth -= 1;
  if (ws.smoothWidth < 2) ws.smoothWidth = 2;
}

void switchOnIfOff(int& flag) {
  flag = flag == 0 ? 1 : 0;
}

void switchOffIfOn(int& flag) {
  flag = flag == 1 ? 0 : 1;
}
