// The numbered commands of the main window, as its buttons send them, and the ids of the
// panel's labels. Slot commands, the timers and the settings reader post some of them.
#pragma once

// Commands sent by the panel's buttons, by the timers and by other handlers.
enum Command : int {
  kMouseScale = 200,
  kResetScale = 201,
  kNormalize = 202,
  kRectify = 203,
  kAccept = 204,
  kSymbol = 205,
  kYZoomIn = 206,
  kZoomIn = 207,
  kWavelengthUp = 208,    // "=>"
  kWavelengthDown = 209,  // "<="
  kFluxUp = 211,
  kFluxDown = 212,
  kCopy = 213,
  kWhiteOnBlack = 214,
  kColor = 215,
  kWavelengthUpRepeat = 216,    // timer 1 while "=>" is held
  kWavelengthDownRepeat = 217,  // timer 1 while "<=" is held
  kLegend = 218,
  kYZoomOut = 219,
  kZoomOut = 220,
  kAbout = 221,
  kZeph = 222,
  kAuto = 223,
  kFullWidth = 224,
  kDelta = 225,
  kType = 226,
  kFirstSlotLabel = 400,    // label of slot i is 400 + i; labels carry an id too
  kFirstSlotCommand = 300,  // nudges, "o" and "c" of the four slots
  kLastSlotCommand = 323,
  kOffsetUp = 501,
  kOffsetDown = 502,
  kSmoothUp = 504,
  kSmoothDown = 505,
};

// Column j (0 .. 6: "+", "-", "u", "d", "o", "c", "s") of slot i's row: its command id.
constexpr int slotButtonId(int slot, int column) {
  constexpr int kFirstIds[] = {300, 301, 308, 309, 316, 320, 324};
  constexpr int kSlotSteps[] = {2, 2, 2, 2, 1, 1, 1};
  return kFirstIds[column] + kSlotSteps[column] * slot;
}
