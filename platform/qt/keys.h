// Keys: Qt's keys as the program's virtual keys, and the modifier keys held with an input.
#pragma once

#include <Qt>

#include "platform/winapi.h"

// The virtual key of a Qt key, or 0 for a key the program has no name for.
UINT virtualKeyOf(int qtKey);
// The Qt key that gives a virtual key (the inverse of virtualKeyOf), or 0.
int qtKeyOf(UINT virtualKey);
// While it lives, GetKeyState reports the modifiers held with the input being delivered.
class InputModifiersScope {
 public:
  explicit InputModifiersScope(Qt::KeyboardModifiers modifiers);
  ~InputModifiersScope();

 private:
  Qt::KeyboardModifiers outer_;
  bool outerSet_;
};
// Makes GetKeyState report these modifiers until cleared (tests); clear: back to the input's.
void holdModifiers(Qt::KeyboardModifiers modifiers, bool hold);
