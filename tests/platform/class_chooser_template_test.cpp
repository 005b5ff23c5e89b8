// The class chooser's template, run by the platform: one group of 20 radio buttons under the
// heading, none set at first, OK and Cancel.
#include "resources/dialogs.h"
#include "tests/platform/platform_fixture.h"

namespace {

using ClassChooserTemplate = PlatformTest;

// Ends with the first radio button set (0 .. 19) on OK, or -1; counts those set at the start.
int setAtStart = -1;

INT_PTR CALLBACK chooserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    setAtStart = 0;
    for (int id = 100; id < 120; ++id) setAtStart += IsDlgButtonChecked(dialog, id) != 0;
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  if (LOWORD(wParam) == IDOK) {
    int chosen = -1;
    for (int id = 100; id < 120 && chosen < 0; ++id) {
      if (IsDlgButtonChecked(dialog, id)) chosen = id - 100;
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

TEST_F(ClassChooserTemplate, RadioButtonsOfEveryColumnAnswerAndNoneIsSetAtFirst) {
  registerDialogTemplates();
  HWND main = createTopLevel(800, 600);
  for (const int id : {100, 104, 107, 115, 119}) {
    platform_testing::answerDialog(id, IDOK);
    EXPECT_EQ(DialogBoxA(nullptr, kClassChooserDialog, main, chooserProc), id - 100);
    EXPECT_EQ(setAtStart, 0);
  }
  EXPECT_EQ(platform_testing::lastDialogItemText(-1), "Select the Reference Lines Desired");
  EXPECT_EQ(platform_testing::lastDialogItemText(IDOK), "OK");
  EXPECT_EQ(platform_testing::lastDialogItemText(IDCANCEL), "Cancel");
  platform_testing::answerDialog(0, IDOK);
  EXPECT_EQ(DialogBoxA(nullptr, kClassChooserDialog, main, chooserProc), -1);
  platform_testing::escapeDialog();
  EXPECT_EQ(DialogBoxA(nullptr, kClassChooserDialog, main, chooserProc), -1);
}

}  // namespace
