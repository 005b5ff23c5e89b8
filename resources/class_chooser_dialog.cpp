#include <array>

#include "resources/dialogs.h"

namespace {

constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
constexpr DWORD kPush = BS_PUSHBUTTON | BS_CENTER | WS_TABSTOP;

// Radio button of class slot `index`: four columns of five, rows 20 dialog units apart.
constexpr DialogItemTemplate radio(int index) {
  return {"button", " ", 100 + index, kRadio, 10 + 110 * (index / 5), 30 + 20 * (index % 5), 100,
          14};
}

// The heading starts the one group that holds all 20 radio buttons.
constexpr std::array<DialogItemTemplate, 23> kItems = {{
    {"static", "Select the Reference Lines Desired", -1, SS_CENTER | WS_GROUP, 50, 5, 200, 14},
    radio(0), radio(1), radio(2), radio(3), radio(4),
    radio(5), radio(6), radio(7), radio(8), radio(9),
    radio(10), radio(11), radio(12), radio(13), radio(14),
    radio(15), radio(16), radio(17), radio(18), radio(19),
    {"button", "OK", IDOK, kPush, 95, 170, 50, 14},
    {"button", "Cancel", IDCANCEL, kPush, 155, 170, 50, 14},
}};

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

void registerDialogTemplates() { RegisterDialogTemplate(&kClassChooser); }
