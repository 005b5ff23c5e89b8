/*
 * Translates key codes between Qt and the program, and answers GetKeyState from one of three
 * sources. Letters and digits pass through by value; other keys go through one table searched from
 * the top. The modifier state lives in file-level variables: an InputModifiersScope sets it while
 * an input is delivered, and holdModifiers overrides it until called again with hold false.
 */
#include "platform/qt/keys.h"

#include <QGuiApplication>
#include <iterator>

namespace {

struct KeyName {
  int qtKey;
  UINT virtualKey;
};

// Keys other than letters and digits; the first row of a virtual key is its Qt key.
constexpr KeyName kKeys[] = {
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_F1, VK_F1},
    {Qt::Key_F5, VK_F5},
    {Qt::Key_F6, VK_F6},
    {Qt::Key_F7, VK_F7},
    {Qt::Key_F8, VK_F8},
    {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},
};

Qt::KeyboardModifiers inputModifiers;  // held with the input being delivered
bool delivering = false;               // an input message is being delivered
Qt::KeyboardModifiers heldModifiers;   // reported instead while holding
bool holding = false;

}  // namespace

UINT virtualKeyOf(int qtKey) {
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
    return static_cast<UINT>(qtKey);  // Qt's codes of these are their upper-case characters
  }
  for (const KeyName& key : kKeys) {
    if (key.qtKey == qtKey) return key.virtualKey;
  }
  return 0;
}

int qtKeyOf(UINT virtualKey) {
  if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) {
    return static_cast<int>(virtualKey);
  }
  // The first match wins, so the order of kKeys matters: VK_RETURN gives Key_Return, not
  // Key_Enter, and VK_OEM_PLUS gives Key_Equal, not Key_Plus.
  for (const KeyName& key : kKeys) {
    if (key.virtualKey == virtualKey) return key.qtKey;
  }
  return 0;
}

// Keeps the state it replaces, so scopes nest: when an input delivered during another's handling
// ends, the outer input's modifiers apply again.
InputModifiersScope::InputModifiersScope(Qt::KeyboardModifiers modifiers)
    : outer_(inputModifiers), outerSet_(delivering) {
  inputModifiers = modifiers;
  delivering = true;
}

InputModifiersScope::~InputModifiersScope() {
  inputModifiers = outer_;
  delivering = outerSet_;
}

void holdModifiers(Qt::KeyboardModifiers modifiers, bool hold) {
  heldModifiers = modifiers;
  holding = hold;
}

short GetKeyState(int virtualKey) {
  // Held modifiers win over those of the input being delivered, and these over the live keyboard,
  // which is queried only once an application exists.
  Qt::KeyboardModifiers now = heldModifiers;
  if (!holding) {
    now = delivering                               ? inputModifiers
          : QGuiApplication::instance() != nullptr ? QGuiApplication::queryKeyboardModifiers()
                                                   : Qt::NoModifier;
  }
  Qt::KeyboardModifier wanted = Qt::NoModifier;
  if (virtualKey == static_cast<int>(VK_SHIFT)) wanted = Qt::ShiftModifier;
  if (virtualKey == static_cast<int>(VK_CONTROL)) wanted = Qt::ControlModifier;
  if (virtualKey == static_cast<int>(VK_MENU)) wanted = Qt::AltModifier;
  // 0x8000 is the key-down bit, which makes the short negative; the toggle bit is never set, and a
  // key other than these three gives 0.
  return (wanted != Qt::NoModifier && now.testFlag(wanted)) ? static_cast<short>(0x8000) : 0;
}
