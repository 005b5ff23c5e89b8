// The keys of the main window: each names a command of the panel or a slot (posted as its button
// sends it) or one of the window's own actions, and the tooltips that tell them.
#pragma once

#include <span>
#include <string>

#include "platform/winapi.h"

// The window's own actions, beside the commands of the buttons.
enum WindowAction : int {
  kUndo = 600,
  kRedo = 601,
  kExportPlot = 602,
  kShowGuide = 603,
  kLeaveMouseMode = 604,
  kMeasureLine = 605,
  kCloseWindow = 606,
};

struct KeyBinding {
  UINT virtualKey;  // VK_... or an upper-case letter or digit
  bool shift;       // modifiers that must be held, and no others
  bool control;
  bool alt;
  int command;        // the button's command or a WindowAction
  int repeatCommand;  // posted while the key is held and repeats; 0: a held key does not repeat
};

// Every key of the window, the first of a command its main key.
std::span<const KeyBinding> keyBindings();

// The binding of a key with exactly these modifiers held, or null.
const KeyBinding* findKeyBinding(UINT virtualKey, bool shift, bool control, bool alt);

// How a key is written in the guide and the tooltips: "Ctrl+Shift+Z", "Right", "+".
std::string keyName(const KeyBinding& key);

// What a command's button does, in a few words; empty for an id without a button.
std::string describeCommand(int command);

// The tooltip of a command's button: what it does and its keys; empty for an id without one.
std::string toolTipFor(int command);

// Gives every button of the panel under mainWindow its tooltip, and its accessible name: what
// it does.
void applyToolTips(HWND mainWindow);
