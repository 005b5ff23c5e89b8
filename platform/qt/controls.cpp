/*
 * Gives windows of the system classes "button" and "static" their Qt widgets and carries messages
 * both ways. createControlWidget picks the widget and the window procedure from the class name and
 * style; after that, check messages reach the button through buttonProc, and a click goes back to
 * the parent as WM_COMMAND. Radio buttons are tied together by a number counted from WS_GROUP
 * among their siblings, so the order in which controls are created decides which of them exclude
 * each other.
 */
#include "platform/qt/controls.h"

#include <strings.h>

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <cstring>

#include "platform/qt/app_instance.h"
#include "platform/qt/tool_tips.h"
#include "platform/qt/window_record.h"

namespace {

QAbstractButton* buttonOf(HWND window) {
  return qobject_cast<QAbstractButton*>(window->widget.data());
}

LRESULT CALLBACK buttonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  QAbstractButton* button = buttonOf(window);
  if (button == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  const LRESULT checked = button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
  switch (message) {
    case BM_GETCHECK:
      return checked;
    case BM_SETCHECK:
      // Any value other than BST_CHECKED clears a radio button; a push button ignores the message.
      if (window->kind == WindowKind::RadioButton) setRadioChecked(window, wParam == BST_CHECKED);
      return 0;
    case BM_GETSTATE:
      return checked | (button->isDown() ? BST_PUSHED : 0);
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

LRESULT CALLBACK staticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// The group a radio button joins: each WS_GROUP control among its siblings starts a new one.
int radioGroupNumber(HWND window) {
  int group = 0;
  for (HWND sibling : childWindows(window->parent)) {
    // The window itself is counted before the walk stops, so a button with WS_GROUP opens its own
    // group: three siblings with the flag set, clear and set get 1, 1 and 2.
    if (sibling->style & WS_GROUP) ++group;
    if (sibling == window) break;
  }
  return group;
}

// The first radio button of a group creates the QButtonGroup; later ones find it through a sibling
// with the same number. The parent widget owns the group and deletes it.
QButtonGroup* buttonGroupFor(HWND window, QWidget* parentWidget) {
  for (HWND sibling : childWindows(window->parent)) {
    if (sibling != window && sibling->kind == WindowKind::RadioButton &&
        sibling->radioGroup == window->radioGroup) {
      if (QAbstractButton* button = buttonOf(sibling); button && button->group()) {
        return button->group();
      }
    }
  }
  auto* group = new QButtonGroup(parentWidget);
  group->setExclusive(true);
  return group;
}

}  // namespace

bool isSystemClass(const char* className) {
  return className != nullptr &&
         (strcasecmp(className, "button") == 0 || strcasecmp(className, "static") == 0);
}

void createControlWidget(HWND window, const char* className, QWidget* parentWidget) {
  const QString text = textFromBytes(window->text.c_str());
  if (strcasecmp(className, "static") == 0) {
    auto* label = new QLabel(text, parentWidget);
    // Left to itself, QLabel guesses the format and could take a text with angle brackets for
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(((window->style & SS_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft) |
                        Qt::AlignTop);
    window->kind = WindowKind::Static;
    window->proc = staticProc;
    window->widget = label;
    return;
  }
  window->proc = buttonProc;
  QAbstractButton* button = nullptr;
  // The low four bits of the style hold the button type; the rest are flags and must be masked off
  // before comparing.
  if ((window->style & 0xF) == BS_AUTORADIOBUTTON) {
    auto* radio = new QRadioButton(text, parentWidget);
    radio->setAutoExclusive(false);
    window->kind = WindowKind::RadioButton;
    window->widget = radio;
    // The number has to be set before buttonGroupFor runs, which compares it with the siblings'
    // numbers.
    window->radioGroup = radioGroupNumber(window);
    buttonGroupFor(window, parentWidget)->addButton(radio);
    button = radio;
  } else {
    auto* push = new QPushButton(text, parentWidget);
    push->setDefault((window->style & 0xF) == BS_DEFPUSHBUTTON);
    // In a program's own window the keys belong to the window, not to the button clicked last.
    if (window->parent != nullptr && window->parent->kind == WindowKind::Custom) {
      push->setFocusPolicy(Qt::NoFocus);
    }
    window->kind = WindowKind::Button;
    window->widget = push;
    button = push;
  }
  QObject::connect(button, &QAbstractButton::clicked, [window] {
    // The lambda holds a bare handle, so both records are checked before they are read.
    if (!isLiveWindow(window) || !isLiveWindow(window->parent)) return;
    SendMessageA(window->parent, WM_COMMAND, MAKEWPARAM(window->id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(window));
  });
}

void setRadioChecked(HWND window, bool checked) {
  QAbstractButton* button = buttonOf(window);
  if (button == nullptr) return;
  QButtonGroup* group = button->group();
  // An exclusive group refuses to clear its checked button; lift the rule for that moment.
  if (!checked && group != nullptr) group->setExclusive(false);
  // setChecked does not emit clicked, so a check set by the program sends no WM_COMMAND.
  button->setChecked(checked);
  if (!checked && group != nullptr) group->setExclusive(true);
}

BOOL SetAccessibleNameA(HWND window, LPCSTR name) {
  if (!isLiveWindow(window) || !window->widget) return FALSE;
  window->widget->setAccessibleName(textFromBytes(name != nullptr ? name : ""));
  return TRUE;
}

BOOL SetToolTipTextA(HWND window, LPCSTR text) {
  if (!isLiveWindow(window) || !window->widget) return FALSE;
  setToolTipInWindow(window->widget, textFromBytes(text != nullptr ? text : ""));
  return TRUE;
}
