// The numbered commands of the main window and the table that sends each to the code that owns it.
#pragma once

#include "app/shell.h"
#include "workspace/workspace.h"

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
  kFirstSlotCommand = 300,  // nudges, "o" and "c" of the four slots
  kLastSlotCommand = 323,
  kOffsetUp = 501,
  kOffsetDown = 502,
  kSmoothUp = 504,
  kSmoothDown = 505,
};

// The text of the About box, after the program's name and version.
extern const char* const kAboutText;

// Runs command `id` on the workspace with the shell's windows; an id without a row does nothing.
void runCommand(Workspace& ws, Shell& shell, int id);
