// Message boxes, file dialogs, dialogs from a template and the clipboard picture.
#include <cstring>
#include <string>

#include "tests/platform/platform_fixture.h"
#include "tests/support/scratch_dir.h"

namespace {

using DialogsClipboard = PlatformTest;

TEST_F(DialogsClipboard, ScriptedMessageBoxIsRecordedWithOwnerTextAndCaption) {
  HWND main = createTopLevel();
  // This scripted answer serves the first box only. The two later boxes fall under the general
  // acknowledgement, which gives IDOK for MB_OK and IDYES for MB_YESNO.
  platform_testing::answerMessageBox(IDCANCEL);
  EXPECT_EQ(MessageBoxA(main, "Cannot open file", "Error", MB_OKCANCEL | MB_ICONERROR), IDCANCEL);
  platform_testing::acknowledgeAllMessageBoxes();
  EXPECT_EQ(MessageBoxA(main, "Saved", "KORVA", MB_OK), IDOK);
  EXPECT_EQ(MessageBoxA(nullptr, "Replace?", "KORVA", MB_YESNO), IDYES);
  const auto& boxes = platform_testing::messageBoxes();
  // Boxes are recorded in the order they were shown, so index 0 is the error box. ASSERT stops the
  // test here if one is absent, before the indexing below.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].owner, main);
  EXPECT_EQ(boxes[0].text, "Cannot open file");
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_EQ(boxes[0].type, MB_OKCANCEL | MB_ICONERROR);
  platform_testing::clearMessageBoxes();
  EXPECT_TRUE(platform_testing::messageBoxes().empty());
}

// A box with a short text is still wide enough for the desktop to show its caption whole.
TEST_F(DialogsClipboard, AMessageBoxIsWideEnoughForItsCaption) {
  for (const char* caption : {"Read Error!", "Line measurement", "Zephyrine"}) {
    const platform_testing::MessageBoxWidths widths =
        platform_testing::messageBoxWidths("Error opening file", caption);
    // The lower bound keeps the next check meaningful: a caption measured as almost nothing would
    // fit in a box of any width.
    EXPECT_GT(widths.captionNeeds, 120) << caption;
    EXPECT_GE(widths.box, widths.captionNeeds) << caption;
  }
}

// The open dialog as the program asks for it: two "All Files" filters, default extension "out".
struct OpenRequest {
  char file[260] = "";
  OPENFILENAMEA dialog{};
  // A size below 260 lets a test claim a shorter buffer than the array really is, so a length
  // check that fails cannot harm the memory after it.
  OpenRequest(HWND owner, DWORD size = sizeof file) {
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    // The filter is a list of description and pattern pairs, each string ended by a NUL. The last
    // written \0 and the literal's own terminator together make the double NUL that closes the
    // list.
    dialog.lpstrFilter = "All Files (*.*)\0*.*\0All Files (*.*)\0*.*\0";
    dialog.nFilterIndex = 1;
    // The dialog points into this object's own array. A copy of an OpenRequest would still write
    // to the original's buffer, so each request is used where it was made.
    dialog.lpstrFile = file;
    dialog.nMaxFile = size;
    dialog.lpstrDefExt = "out";
  }
};

TEST_F(DialogsClipboard, ScriptedOpenDialogReturnsThePathWithTheDefaultExtension) {
  HWND main = createTopLevel();
  OpenRequest named(main);
  platform_testing::answerFileDialog("/data/spectra/hd12345");
  ASSERT_TRUE(GetOpenFileNameA(&named.dialog));
  EXPECT_STREQ(named.file, "/data/spectra/hd12345.out");
  // nFileOffset counts characters from the start of the path to the file name: "/data/spectra/"
  // has 14, so the name starts at index 14, extension included.
  EXPECT_STREQ(named.file + named.dialog.nFileOffset, "hd12345.out");

  // The default extension is added only to a name that has none, so ".dat" is kept and does not
  // become ".dat.out".
  OpenRequest withExtension(main);
  platform_testing::answerFileDialog("/data/spectra/hd12345.dat");
  ASSERT_TRUE(GetSaveFileNameA(&withExtension.dialog));
  EXPECT_STREQ(withExtension.file, "/data/spectra/hd12345.dat");

  OpenRequest relative(main);
  relative.dialog.lpstrInitialDir = "/data";
  platform_testing::answerFileDialog("star.out");
  ASSERT_TRUE(GetOpenFileNameA(&relative.dialog));
  EXPECT_STREQ(relative.file, "/data/star.out");  // typed names are in the dialog's folder
}

TEST_F(DialogsClipboard, ExistingFileWithoutExtensionOpensAsItIs) {
  const ScratchDir scratch;
  const std::string path = (scratch / "hd12345").string();
  // Opening for writing and closing at once leaves an empty file, which is enough: only its
  // existence matters. Opening then takes the typed name as it is, while saving appends ".out"
  // even though the bare name exists.
  std::fclose(std::fopen(path.c_str(), "w"));
  OpenRequest open(nullptr);
  platform_testing::answerFileDialog(path);
  ASSERT_TRUE(GetOpenFileNameA(&open.dialog));
  EXPECT_EQ(std::string(open.file), path);
  OpenRequest save(nullptr);
  platform_testing::answerFileDialog(path);
  ASSERT_TRUE(GetSaveFileNameA(&save.dialog));
  EXPECT_EQ(std::string(save.file), path + ".out");
}

// Offscreen there is nobody to answer: an unscripted modal window is answered at once instead
// of waiting for ever, and the message box is still recorded.
TEST_F(DialogsClipboard, UnscriptedModalWindowsAreAnsweredAtOnceOffscreen) {
  OpenRequest open(nullptr);
  EXPECT_FALSE(GetOpenFileNameA(&open.dialog));
  // The answer depends on the buttons: a box with a Cancel button is cancelled, one with OK alone
  // is acknowledged.
  EXPECT_EQ(MessageBoxA(nullptr, "Keep?", "Question", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBoxA(nullptr, "Done", "Note", MB_OK), IDOK);
  // Only the two message boxes count; the file dialog leaves no record here.
  EXPECT_EQ(platform_testing::messageBoxes().size(), 2u);
}

TEST_F(DialogsClipboard, ModalBoxTakesTheMouseBackFromACapturingWindow) {
  HWND main = createTopLevel();
  ShowWindow(main, SW_SHOW);
  // Without this capture GetCapture would be null from the start, and the check after the box
  // would prove nothing.
  SetCapture(main);
  platform_testing::answerMessageBox();
  MessageBoxA(main, "Help", "Zephyrine", MB_OK);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(DialogsClipboard, CancelledDialogReturnsFalseAndLeavesTheBuffer) {
  OpenRequest request(nullptr);
  // The marker text shows whether a cancelled dialog wrote to the buffer; an empty buffer could
  // not tell an untouched one from one that was cleared.
  std::strcpy(request.file, "unchanged");
  platform_testing::cancelFileDialog();
  EXPECT_FALSE(GetOpenFileNameA(&request.dialog));
  EXPECT_STREQ(request.file, "unchanged");
}

TEST_F(DialogsClipboard, PathLongerThanTheBufferFailsInsteadOfBeingCut) {
  OpenRequest request(nullptr, 16);
  // The path has 30 characters against a stated size of 16. The dialog must fail and leave the
  // buffer empty, not hand back a shortened path that names another file.
  platform_testing::answerFileDialog("/data/a_long_spectrum_name.out");
  EXPECT_FALSE(GetOpenFileNameA(&request.dialog));
  EXPECT_STREQ(request.file, "");

  OpenRequest exact(nullptr, 12);  // "/data/ab.out" is 12 characters: one too many
  platform_testing::answerFileDialog("/data/ab.out");
  EXPECT_FALSE(GetOpenFileNameA(&exact.dialog));
  // Twelve characters and the terminating NUL need exactly 13, the smallest size that succeeds.
  OpenRequest fits(nullptr, 13);
  platform_testing::answerFileDialog("/data/ab.out");
  EXPECT_TRUE(GetOpenFileNameA(&fits.dialog));
}

// A small chooser: a heading that starts the group, three radio buttons, OK and Cancel.
constexpr DialogItemTemplate kChooserItems[] = {
    {"static", "Pick one", -1, SS_CENTER | WS_GROUP, 10, 5, 100, 14},
    {"button", " ", 100, BS_AUTORADIOBUTTON, 10, 30, 100, 14},
    {"button", " ", 101, BS_AUTORADIOBUTTON, 10, 50, 100, 14},
    {"button", " ", 102, BS_AUTORADIOBUTTON, 10, 70, 100, 14},
    {"button", "OK", IDOK, BS_PUSHBUTTON | BS_CENTER | WS_TABSTOP, 10, 100, 50, 14},
    {"button", "Cancel", IDCANCEL, BS_PUSHBUTTON | BS_CENTER | WS_TABSTOP, 70, 100, 50, 14},
};
// Tests find the template by its first field once it is registered. The closing 6 matches the
// entries of kChooserItems and has to change with them.
constexpr DialogTemplate kChooser = {
    "TESTCHOOSER",
    "",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CONTEXTHELP,
    "MS Sans Serif",
    8,
    0,
    0,
    200,
    120,
    kChooserItems,
    6};

// A dialog procedure is a plain function and cannot capture a test's locals, so the messages are
// collected here. Nothing clears the list between dialogs; front() is therefore the first message
// of the first one run.
std::vector<UINT> dialogMessages;

// Names the first two buttons; OK ends with the index of the first checked button or -1;
// Cancel is left to the default handling.
INT_PTR CALLBACK chooserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  dialogMessages.push_back(message);
  if (message == WM_INITDIALOG) {
    // The last argument of DialogBoxParamA arrives as lParam of WM_INITDIALOG, so every test using
    // this procedure has to pass 77.
    EXPECT_EQ(lParam, 77);
    // Button 102 is left unnamed on purpose of the check that follows: it must keep the template's
    // single space.
    SetDlgItemTextA(dialog, 100, "A stars");
    SetDlgItemTextA(dialog, 101, "F stars");
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    int result = -1;
    // The loop ends at the first checked button because result is then no longer negative: 101
    // gives 1. With none checked it runs out and -1 remains.
    for (int id = 100; id <= 102 && result < 0; ++id) {
      if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) result = id - 100;
    }
    EndDialog(dialog, result);
    return TRUE;
  }
  // FALSE passes the message on to the default handling, which ends the dialog with IDCANCEL for
  // both the Cancel button and Escape.
  return FALSE;
}

TEST_F(DialogsClipboard, TemplateDialogReturnsTheCheckedRadioOnOkAndCancelsOnEscape) {
  RegisterDialogTemplate(&kChooser);
  HWND main = createTopLevel();
  platform_testing::answerDialog(101, IDOK);
  EXPECT_EQ(DialogBoxParamA(nullptr, "TESTCHOOSER", main, chooserProc, 77), 1);
  EXPECT_EQ(platform_testing::lastDialogItemText(100), "A stars");
  EXPECT_EQ(platform_testing::lastDialogItemText(102), " ");
  EXPECT_EQ(dialogMessages.front(), WM_INITDIALOG);

  // Id 0 sets no button, so OK is pressed with the group empty.
  platform_testing::answerDialog(0, IDOK);
  EXPECT_EQ(DialogBoxParamA(nullptr, "TESTCHOOSER", main, chooserProc, 77), -1);
  platform_testing::answerDialog(102, IDCANCEL);
  EXPECT_EQ(DialogBoxParamA(nullptr, "TESTCHOOSER", main, chooserProc, 77), IDCANCEL);
  platform_testing::escapeDialog();
  EXPECT_EQ(DialogBoxParamA(nullptr, "TESTCHOOSER", main, chooserProc, 77), IDCANCEL);
  // A name that was never registered opens no dialog and returns -1, the same value this procedure
  // gives for OK without a choice.
  EXPECT_EQ(DialogBoxParamA(nullptr, "NO SUCH DIALOG", main, chooserProc, 77), -1);
}

// On OK each checked button adds a bit of its own, 1, 2 and 4 for 100, 101 and 102, so the result
// tells which were set together: 101 left on beside 102 would give 6, not 4.
INT_PTR CALLBACK radioGroupProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    // After a click on 101 the procedure checks 102: only 102 stays set in the one group.
    EndDialog(dialog, static_cast<INT_PTR>(IsDlgButtonChecked(dialog, 100) * 1 +
                                           IsDlgButtonChecked(dialog, 101) * 2 +
                                           IsDlgButtonChecked(dialog, 102) * 4));
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == 101) {
    // The check is set by a message to the button, not by a click, and must still clear 101, which
    // the click has just set.
    SendMessageA(GetDlgItem(dialog, 102), BM_SETCHECK, BST_CHECKED, 0);
    return TRUE;
  }
  return FALSE;
}

TEST_F(DialogsClipboard, RadioButtonsOfOneGroupExcludeEachOther) {
  RegisterDialogTemplate(&kChooser);
  platform_testing::answerDialog(101, IDOK);
  EXPECT_EQ(DialogBoxParamA(nullptr, "TESTCHOOSER", nullptr, radioGroupProc, 0), 4);
}

TEST_F(DialogsClipboard, PicturePlacedOnTheClipboardComesBackAsSvgAndPng) {
  HDC picture = CreateEnhMetaFileA(GetDC(nullptr), nullptr, nullptr, nullptr);
  ASSERT_NE(picture, nullptr);
  MoveToEx(picture, 20, 270, nullptr);
  LineTo(picture, 380, 270);
  // The null brush keeps the rectangle an outline. Selecting it records no command, so the picture
  // holds three: the move, the line and the rectangle.
  SelectObject(picture, GetStockObject(NULL_BRUSH));
  Rectangle(picture, 20, 37, 380, 262);
  HENHMETAFILE closed = CloseEnhMetaFile(picture);
  ASSERT_NE(closed, nullptr);

  HWND plot = createTopLevel();
  ASSERT_TRUE(OpenClipboard(plot));
  // Once this succeeds the clipboard owns the metafile, so the test does not delete it.
  EXPECT_NE(SetClipboardData(CF_ENHMETAFILE, closed), nullptr);
  EXPECT_TRUE(CloseClipboard());
  // The first call already closed the clipboard, so a second one has nothing to close and fails.
  EXPECT_FALSE(CloseClipboard());

  const DisplayList placed = platform_testing::clipboardPicture();
  EXPECT_EQ(placed.width, 400);
  EXPECT_EQ(placed.height, 300);
  ASSERT_EQ(placed.commands.size(), 3u);
  EXPECT_EQ(placed.commands[1].op, DrawOp::LineTo);

  // SVG and PNG take the frame of what is inked: the line covers 20 .. 379 of row 270, the
  // rectangle's outline 20 .. 379 by 37 .. 261.
  const std::string svg = platform_testing::clipboardSvg();
  // Both ends count: 379 - 20 + 1 = 360 across, and 270 - 37 + 1 = 234 down, from the rectangle's
  // top to the line's row. The viewBox starts at 20, 37, so the empty margin is dropped.
  EXPECT_NE(svg.find("<svg width=\"360\" height=\"234\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("viewBox=\"20 37 360 234\""), std::string::npos) << svg;

  const std::vector<unsigned char> png = platform_testing::clipboardPng();
  // The header fields read below end at byte 23, so this check has to stop the test before a
  // shorter result is indexed.
  ASSERT_GT(png.size(), 24u);
  const unsigned char signature[] = {0x89, 'P', 'N', 'G'};
  EXPECT_TRUE(std::equal(signature, signature + 4, png.begin()));
  auto bigEndian = [&](size_t at) {
    // The most significant byte comes first: 360 is stored as 0, 0, 1, 104, and 1 * 256 + 104
    // gives it back.
    return (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
  };
  EXPECT_EQ(bigEndian(16), 360);  // IHDR width
  EXPECT_EQ(bigEndian(20), 234);  // IHDR height
}

TEST_F(DialogsClipboard, ClipboardRefusesAPictureWhenNotOpen) {
  HDC picture = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  HENHMETAFILE closed = CloseEnhMetaFile(picture);
  // OpenClipboard was not called, so the picture is refused and its ownership does not pass to the
  // clipboard.
  EXPECT_EQ(SetClipboardData(CF_ENHMETAFILE, closed), nullptr);
  EXPECT_TRUE(DeleteEnhMetaFile(closed));  // still the caller's to release
  // The second delete fails because the first one really released the handle.
  EXPECT_FALSE(DeleteEnhMetaFile(closed));
}

}  // namespace
