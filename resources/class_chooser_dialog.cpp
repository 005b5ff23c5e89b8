#include <array>

#include "resources/dialogs.h"

namespace {

constexpr int kRadioCount = 20;  // four columns of five; button 100 + i stands for class i
constexpr DWORD kPush = BS_PUSHBUTTON | BS_CENTER | WS_TABSTOP;

// The heading starts the one group that holds all 20 radio buttons; OK and Cancel follow them.
constexpr std::array<DialogItemTemplate, kRadioCount + 3> makeItems() {
  std::array<DialogItemTemplate, kRadioCount + 3> items{};
  items[0] = {"static", "Select the Reference Lines Desired", -1, SS_CENTER | WS_GROUP, 50, 5, 200,
              14};
  for (int i = 0; i < kRadioCount; ++i) {
    items[1 + i] = {"button",          " ", 100 + i, BS_AUTORADIOBUTTON, 10 + 110 * (i / 5),
                    30 + 20 * (i % 5), 100, 14};
  }
  items[kRadioCount + 1] = {"button", "OK", IDOK, kPush, 95, 170, 50, 14};
  items[kRadioCount + 2] = {"button", "Cancel", IDCANCEL, kPush, 155, 170, 50, 14};
  return items;
}

constexpr std::array<DialogItemTemplate, kRadioCount + 3> kItems = makeItems();

constexpr DialogTemplate kClassChooser = {
    kClassChooserDialog,
    "",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CONTEXTHELP,
    "MS Sans Serif",
    8,
    0,
    0,
    450,
    200,
    kItems.data(),
    static_cast<int>(kItems.size()),
};

}  // namespace

void registerDialogTemplates() {
  RegisterDialogTemplate(&kClassChooser);
}
