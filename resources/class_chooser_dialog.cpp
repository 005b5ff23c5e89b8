#include <array>

#include "resources/dialogs.h"

namespace {

constexpr int kRadioCount = kClassChooserChoices;  // four columns of five
constexpr DWORD kPush = BS_PUSHBUTTON | BS_CENTER | WS_TABSTOP;

// The heading starts the one group that holds all 20 radio buttons; OK and Cancel follow them.
constexpr std::array<DialogItemTemplate, kRadioCount + 3> makeItems() {
  std::array<DialogItemTemplate, kRadioCount + 3> items{};
  items[0] = {"static", "Select the Reference Lines Desired", -1, SS_CENTER | WS_GROUP, 50, 5, 200,
              14};
  for (int i = 0; i < kRadioCount; ++i) {
    items[1 + i] = {"button",
                    " ",
                    kFirstClassButton + i,
                    BS_AUTORADIOBUTTON,
                    10 + 110 * (i / 5),
                    30 + 20 * (i % 5),
                    100,
                    14};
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

using Captions = std::array<const char*, kClassChooserChoices>;

struct ChooserRequest {
  const Captions* captions;  // the choices' captions, null for none
  int preselected;           // the choice set and focused on opening, or -1
};

// Captions every choice on opening and hides the buttons that stand for no choice, so that no
// blank button can be picked; sets and focuses the preselected choice, if any, so that the
// arrows and Return work from the keyboard at once; on OK ends with the first choice set, or -1.
INT_PTR CALLBACK classChooserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const ChooserRequest& request = *reinterpret_cast<const ChooserRequest*>(lParam);
    const Captions& captions = *request.captions;
    for (int i = 0; i < kClassChooserChoices; ++i) {
      if (captions[i] != nullptr) {
        SetDlgItemTextA(dialog, kFirstClassButton + i, captions[i]);
      } else {
        ShowWindow(GetDlgItem(dialog, kFirstClassButton + i), SW_HIDE);
      }
    }
    const int chosen = request.preselected;
    if (chosen < 0 || chosen >= kClassChooserChoices || captions[chosen] == nullptr) {
      return TRUE;  // the system places the focus
    }
    CheckDlgButton(dialog, kFirstClassButton + chosen, BST_CHECKED);
    SetFocus(GetDlgItem(dialog, kFirstClassButton + chosen));
    return FALSE;
  }
  if (message != WM_COMMAND) return FALSE;
  if (LOWORD(wParam) == IDOK) {
    int chosen = -1;
    for (int i = 0; i < kClassChooserChoices && chosen < 0; ++i) {
      if (IsDlgButtonChecked(dialog, kFirstClassButton + i)) chosen = i;
    }
    EndDialog(dialog, chosen);
    return TRUE;
  }
  if (LOWORD(wParam) == IDCANCEL) {
    EndDialog(dialog, -1);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

int runClassChooser(HINSTANCE instance, HWND owner, const Captions& captions, int preselected) {
  const ChooserRequest request{&captions, preselected};
  const INT_PTR result = DialogBoxParamA(instance, kClassChooserDialog, owner, classChooserProc,
                                         reinterpret_cast<LPARAM>(&request));
  return result >= 0 && result < kClassChooserChoices ? static_cast<int>(result) : -1;
}

void registerDialogTemplates() {
  RegisterDialogTemplate(&kClassChooser);
}
