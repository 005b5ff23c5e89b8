/*
 * Runs the slot buttons' commands against a small main window and plot, and checks what they leave
 * in the workspace, the controls, the message boxes and the message queue. SlotCommandsTest builds
 * those windows and a temporary folder afresh for each of its tests. A test usually writes a
 * spectrum file, scripts the dialog's answer and then passes a command number straight to
 * runSlotCommand, so no click is simulated. Posted messages and paints arrive once the message
 * loop has run, which is why tests that look at them call runUntilIdle first. Slots count from 0
 * here, while the captions count from 1.
 */
#include "workspace/slot_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "tests/support/file_dialog_request.h"

namespace fs = std::filesystem;

namespace {

// The limit counts bytes, not characters. Nineteen letters and the two-byte \xc3\xa4 make 21, so
// both bytes go and 19 remain; eighteen letters and the same pair make exactly 20 and stay whole.
// Both kinds of slash separate, whichever comes last.
TEST(SlotLabelFromPath, NameAfterTheLastSeparatorCutTo20Characters) {
  const struct {
    const char* path;
    const char* label;
  } cases[] = {
      {"data/program/hd12345.dat", "hd12345.dat"},
      {"C:\\spectra\\hd12345.dat", "hd12345.dat"},
      {"mixed\\dirs/last\\name.out", "name.out"},
      {"plain.out", "plain.out"},
      {"dir/hd_123456_standard.spec", "hd_123456_standard.s"},  // 23 characters
      {"dir/exactly_twenty_chars", "exactly_twenty_chars"},
      {"dir/", ""},
      {"", ""},
      // A cut inside a UTF-8 character keeps only the whole characters before it.
      {"dir/abcdefghijklmnopqrs\xc3\xa4.dat", "abcdefghijklmnopqrs"},
      {"dir/abcdefghijklmnopqr\xc3\xa4.dat", "abcdefghijklmnopqr\xc3\xa4"},
  };
  for (const auto& c : cases) EXPECT_EQ(slotLabelFromPath(c.path), c.label) << c.path;
}

// Outside the fixture because a window procedure is a plain function with no access to it. SetUp
// empties it, or one test's commands would show up in the next.
std::vector<UINT_PTR> postedCommands;

LRESULT CALLBACK fakeMainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The low word of wParam holds the command number; the high word carries a notification code and
  // must not be compared.
  if (message == WM_COMMAND) postedCommands.push_back(LOWORD(wParam));
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK fakePlotProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    // BeginPaint marks the window's update region as painted. If the handler returned 0 without
    // it, WM_PAINT would keep coming and the message loop would not fall idle.
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// A main window with the controls the slot commands use, under their ids: the four labels,
// every slot button and "delta", with slot 2's nudges hidden as at start.
class SlotCommandsTest : public ::testing::Test {
 protected:
  // The platform is reset before anything else is set up, and the main window is made before its
  // children, which need it as parent and are later found through it by id.
  void SetUp() override {
    platform_testing::resetPlatform();
    platform_testing::acknowledgeAllMessageBoxes(true);
    postedCommands.clear();
    ws_ = std::make_unique<Workspace>();
    resetWorkspace(*ws_);
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = fakeMainProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "SlotTestMain";
    RegisterClassA(&windowClass);
    // The same structure serves for both classes: RegisterClassA has taken what it needs when it
    // returns, so only the procedure and the name change.
    windowClass.lpfnWndProc = fakePlotProc;
    windowClass.lpszClassName = "SlotTestPlot";
    RegisterClassA(&windowClass);
    // WS_VISIBLE matters here: IsWindowVisible is false for a child of a hidden parent, so
    // deltaShown and slot2NudgesShown would report nothing shown.
    main_ = CreateWindowExA(0, "SlotTestMain", "KORVA", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800,
                            600, nullptr, nullptr, instance, nullptr);
    plot_ = CreateWindowExA(0, "SlotTestPlot", "", WS_CHILD | WS_VISIBLE, 200, 0, 400, 300, main_,
                            controlId(100), instance, nullptr);
    for (int i = 0; i < kSlotCount; ++i) {
      // Slot 0 gets "File 1" under id 400. The tests expect this caption again once a slot is
      // cleared.
      const std::string caption = "File " + std::to_string(i + 1);
      CreateWindowExA(0, "static", caption.c_str(), WS_CHILD | WS_VISIBLE, 0, 20 * i, 150, 20,
                      main_, controlId(400 + i), instance, nullptr);
    }
    for (int id = 300; id <= 327; ++id) {
      CreateWindowExA(0, "button", "x", WS_CHILD | WS_VISIBLE, 0, 100, 20, 20, main_, controlId(id),
                      instance, nullptr);
    }
    CreateWindowExA(0, "button", "delta", WS_CHILD | WS_VISIBLE, 30, 200, 60, 20, main_,
                    controlId(225), instance, nullptr);
    for (int id : kSlot2Nudges) ShowWindow(GetDlgItem(main_, id), SW_HIDE);
    // The process id keeps test programs running side by side out of each other's files. Tests
    // within one process share the name, so TearDown has to remove the folder.
    dir_ = fs::temp_directory_path() / ("korva-slots-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    platform_testing::resetPlatform();
    fs::remove_all(dir_);
  }

  // The result says whether the number was a slot command, not whether it succeeded: a cancelled
  // dialog or a refused file still gives true.
  bool run(int command) { return runSlotCommand(*ws_, command, main_, plot_, fileNameBuffer_); }

  // Reads what the user sees, which can differ from the slot's label: clearing restores the
  // caption but keeps the label, and a converted spectrum has a mark on the control alone.
  std::string labelControlText(int slot) {
    char text[256] = {};
    GetWindowTextA(GetDlgItem(main_, 400 + slot), text, sizeof text);
    return text;
  }

  fs::path writeSpectrum(const std::string& name, const std::string& text) {
    // Binary mode writes the bytes unchanged. The temporary stream closes at the end of this
    // statement, so the file is complete before its path is returned.
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return dir_ / name;
  }

  // Opens `path` into `slot` through its "o" button and a scripted dialog.
  void open(int slot, const fs::path& path) {
    // The answer has to be waiting before the command runs, because the dialog opens and ends
    // inside that call.
    platform_testing::answerFileDialog(path.string());
    EXPECT_TRUE(run(316 + slot));
  }

  bool deltaShown() { return IsWindowVisible(GetDlgItem(main_, 225)) != 0; }
  // Returns a count rather than a yes or no, so a half-finished swap, say 2 of 4, fails the tests.
  int slot2NudgesShown() {
    int shown = 0;
    for (int id : kSlot2Nudges) shown += IsWindowVisible(GetDlgItem(main_, id)) != 0;
    return shown;
  }

  // Wavelength nudges start at 300 and flux nudges at 308, two per slot, so slot 2 has 300 + 2 * 2
  // = 304 and 308 + 2 * 2 = 312, each with its successor for the opposite direction.
  static constexpr int kSlot2Nudges[] = {304, 305, 312, 313};
  std::unique_ptr<Workspace> ws_;
  HWND main_ = nullptr;
  HWND plot_ = nullptr;
  // Starts with text in it so that a test can tell whether the command emptied it before the
  // dialog.
  char fileNameBuffer_[260] = "left over from an earlier dialog";
  fs::path dir_;
};

TEST_F(SlotCommandsTest, OtherCommandsAreNotSlotCommands) {
  // 299 and 324 lie just outside the slot commands, which run from 300 to 323: sixteen nudges,
  // four opens, four clears.
  for (int command : {201, 299, 324, 327, 400}) EXPECT_FALSE(run(command)) << command;
}

// With an xSpan of 200 the step is 0.1, and with a ySpan of 20 it is 0.01, each 1/2000 of its
// span.
TEST_F(SlotCommandsTest, NudgesMoveEveryPointOfTheirSlotByAStepOfTheView) {
  const struct {
    int command;
    int slot;
    double wavelengthStep;
    double fluxStep;
  } cases[] = {
      {300, 0, 0.1, 0.0},  {301, 0, -0.1, 0.0},  {302, 1, 0.1, 0.0},  {307, 3, -0.1, 0.0},
      {308, 0, 0.0, 0.01}, {309, 0, 0.0, -0.01}, {312, 2, 0.0, 0.01}, {315, 3, 0.0, -0.01},
  };
  for (const auto& c : cases) {
    // Starts each case from fresh points; otherwise the nudges of earlier cases would add up.
    resetWorkspace(*ws_);
    ws_->view = {4000, 200, 0, 20};
    for (SpectrumSlot& slot : ws_->slots) {
      slot.pointCount = 2;  // not loaded: a nudge acts all the same
      slot.plotPoints[0] = {4000.0f, 0.5f};
      slot.plotPoints[1] = {4001.5f, 0.75f};
      slot.plotPoints[2] = {9999.0f, 9.0f};  // beyond pointCount
    }
    EXPECT_TRUE(run(c.command));
    for (int s = 0; s < kSlotCount; ++s) {
      const SpectrumPoint* p = ws_->slots[s].plotPoints;
      // The steps are doubles, so the expected sum is formed in double and rounded to float once.
      // The comparison is exact, and slots other than the nudged one must keep their values to the
      // last bit.
      const double dw = s == c.slot ? c.wavelengthStep : 0.0;
      const double df = s == c.slot ? c.fluxStep : 0.0;
      EXPECT_EQ(p[0].wavelength, static_cast<float>(4000.0f + dw)) << c.command << " slot " << s;
      EXPECT_EQ(p[1].wavelength, static_cast<float>(4001.5f + dw)) << c.command << " slot " << s;
      EXPECT_EQ(p[0].flux, static_cast<float>(0.5f + df)) << c.command << " slot " << s;
      EXPECT_EQ(p[1].flux, static_cast<float>(0.75f + df)) << c.command << " slot " << s;
      EXPECT_EQ(p[2].wavelength, 9999.0f);
    }
  }
}

TEST_F(SlotCommandsTest, NudgeRepaintsThePlot) {
  // Lets the paints due from creating the windows happen first, so that a higher count afterwards
  // comes from the nudge.
  platform_testing::runUntilIdle();
  const int before = platform_testing::paintCount(plot_);
  run(300);
  platform_testing::runUntilIdle();
  EXPECT_GT(platform_testing::paintCount(plot_), before);
}

TEST_F(SlotCommandsTest, OpenReadsNamesAndFitsAndUndoesEarlierEdits) {
  open(0, writeSpectrum("first.dat", "4000 1\n4100 2\n"));
  ws_->slots[0].plotPoints[0].wavelength = 4000.4f;  // a nudge, lost by the next open
  open(1, writeSpectrum("hd_123456_standard.spec", "# standard\n3811.2 0.31\n4598.7 1.0\n"));
  EXPECT_EQ(ws_->slots[1].loaded, 1);
  EXPECT_EQ(ws_->slots[1].pointCount, 2);
  EXPECT_STREQ(ws_->slots[1].label, "hd_123456_standard.s");
  EXPECT_EQ(labelControlText(1), "hd_123456_standard.s");
  EXPECT_EQ(labelControlText(0), "first.dat");
  // Slot 0 was not the one opened, yet its plotted points are back at the file's values: loading
  // slot 1 undid the edit there too.
  EXPECT_EQ(ws_->slots[0].plotPoints[0].wavelength, 4000.0f);
  EXPECT_EQ(ws_->loadedCount, 2);
  // Fitted to both slots: 3811.2 .. 4598.7, fluxes 0.31 .. 2.
  EXPECT_EQ(ws_->view.xOrigin, 3800);
  // The view reaches from 3800 to 3800 + 900 = 4700, which takes in both files; the highest flux,
  // 2, comes from slot 0 and the lowest, 0.31, from slot 1.
  EXPECT_EQ(ws_->view.xSpan, 900);
  EXPECT_EQ(ws_->view.yOrigin, 0);
  EXPECT_EQ(ws_->view.ySpan, 20);
  EXPECT_TRUE(platform_testing::messageBoxes().empty());
}

// The "o" button's request, owned by the main window.
TEST_F(SlotCommandsTest, OpenAsksTheDialogForAnyFileInTheCurrentFolder) {
  platform_testing::clearFileDialogs();
  open(2, writeSpectrum("asked.dat", "4000 1\n"));
  ASSERT_EQ(platform_testing::fileDialogs().size(), 1u);
  expectAllFilesDialogRequest(platform_testing::fileDialogs()[0], main_, false);
}

// A name that is not UTF-8 reaches the reader byte for byte, from a relative answer in the
// current folder as from an absolute one.
TEST_F(SlotCommandsTest, NameInTheFileSystemsOwnBytesOpens) {
  const std::string latin1 = "caf\xe9.dat";
  writeSpectrum(latin1, "4000 1\n4100 2\n");
  open(1, dir_ / latin1);
  EXPECT_EQ(ws_->slots[1].loaded, 1);
  EXPECT_EQ(ws_->slots[1].pointCount, 2);
  EXPECT_EQ(std::string(ws_->slots[1].label), latin1);

  const fs::path previous = fs::current_path();
  // The current folder belongs to the whole process, so it is put back right after the command,
  // before the checks. The buffer must then hold the full path although the answer was a bare
  // name.
  fs::current_path(dir_);
  platform_testing::answerFileDialog(latin1);
  EXPECT_TRUE(run(316 + 3));
  fs::current_path(previous);
  EXPECT_EQ(ws_->slots[3].pointCount, 2);
  EXPECT_STREQ(fileNameBuffer_, (dir_ / latin1).c_str());
  EXPECT_TRUE(platform_testing::messageBoxes().empty());
}

TEST_F(SlotCommandsTest, OpenReadsFitsAndMarksAVacuumSpectrumConvertedToAir) {
  const fs::path fits = fs::path(KORVA_FIXTURE_DIR) / "fits";
  open(0, fits / "image_primary.fits");
  open(1, fits / "table_loglam_vacuum.fits");
  EXPECT_EQ(ws_->slots[0].pointCount, 64);
  EXPECT_EQ(ws_->slots[1].pointCount, 64);
  EXPECT_EQ(ws_->loadedCount, 2);
  EXPECT_STREQ(ws_->slots[0].label, "image_primary.fits");
  EXPECT_EQ(labelControlText(0), "image_primary.fits");
  // The mark on the control alone: the label stays the file's name.
  EXPECT_STREQ(ws_->slots[1].label, "table_loglam_vacuum.");
  // The label is the first 20 bytes of the file's name, which ends at the dot; the mark goes in
  // front of it and does not count towards the 20.
  EXPECT_EQ(labelControlText(1), "vac>air table_loglam_vacuum.");
  EXPECT_EQ(ws_->view.xOrigin, 3900);
  EXPECT_TRUE(platform_testing::messageBoxes().empty());

  // A FITS file with no spectrum: its box, and slot 1 as it was.
  open(1, fits / "bad_cube.fits");
  EXPECT_STREQ(ws_->slots[1].label, "table_loglam_vacuum.");
  EXPECT_EQ(labelControlText(1), "vac>air table_loglam_vacuum.");
  EXPECT_EQ(ws_->slots[1].pointCount, 64);
  ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);
  EXPECT_EQ(platform_testing::messageBoxes()[0].owner, main_);
}

TEST_F(SlotCommandsTest, TypedNameWithoutExtensionGetsOut) {
  writeSpectrum("typed.out", "4000 1\n");
  // Only typed.out exists, so the load succeeds only if the extension is added before the file is
  // opened.
  open(3, dir_ / "typed");
  EXPECT_EQ(ws_->slots[3].loaded, 1);
  EXPECT_EQ(labelControlText(3), "typed.out");
}

TEST_F(SlotCommandsTest, CancelledOrUnreadableOpenChangesNothing) {
  // Unusual numbers, so that a fit or a reset of the view would show.
  ws_->view = {1000, 300, 5, 7};
  platform_testing::cancelFileDialog();
  EXPECT_TRUE(run(317));
  EXPECT_EQ(fileNameBuffer_[0], '\0');  // emptied before the dialog
  open(1, dir_ / "missing.dat");
  EXPECT_EQ(ws_->slots[1].loaded, 0);
  EXPECT_EQ(labelControlText(1), "File 2");
  EXPECT_EQ(ws_->slots[1].label[0], '\0');
  EXPECT_EQ(ws_->view.xOrigin, 1000);
  EXPECT_EQ(ws_->view.ySpan, 7);
  ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);
  EXPECT_EQ(
      platform_testing::messageBoxes()[0].text,
      "Error opening file\n" + (dir_ / "missing.dat").string() + "\nNo such file or directory.");
  EXPECT_EQ(platform_testing::messageBoxes()[0].owner, main_);
}

TEST_F(SlotCommandsTest, ClearKeepsThePointsAndNameAndPostsResetScale) {
  open(0, writeSpectrum("star.dat", "4000 1\n4100 2\n"));
  platform_testing::runUntilIdle();
  // Drops commands that arrived while the file was opened, leaving those that the clear causes.
  postedCommands.clear();
  const int plotPaints = platform_testing::paintCount(plot_);
  EXPECT_TRUE(run(320));
  EXPECT_EQ(ws_->slots[0].loaded, 0);
  EXPECT_EQ(ws_->slots[0].pointCount, 2);
  EXPECT_STREQ(ws_->slots[0].label, "star.dat");
  EXPECT_EQ(labelControlText(0), "File 1");
  EXPECT_TRUE(postedCommands.empty());  // posted, so it runs after this command
  platform_testing::runUntilIdle();
  EXPECT_EQ(postedCommands, std::vector<UINT_PTR>{201});
  EXPECT_GT(platform_testing::paintCount(plot_), plotPaints);
}

// Refused like a file that cannot be opened, whether the slot was loaded, cleared or never used:
// the earlier spectrum never shows again under the new name. Auto's loads take the same way.
TEST_F(SlotCommandsTest, FileWithoutDataIsRefusedAndTheSlotStaysAsItWas) {
  open(0, writeSpectrum("star.dat", "4000 1\n4100 2\n"));
  open(1, writeSpectrum("other.dat", "4000 3\n4100 4\n"));
  // Clears slot 1, so the three refusals below meet a loaded slot, a cleared one and one never
  // used.
  run(321);
  const fs::path notes = writeSpectrum("notes.txt", "# nothing here\n");
  const ViewWindow view = ws_->view;
  platform_testing::clearMessageBoxes();
  open(0, notes);
  open(1, notes);
  // Called directly, the loader reports the refusal as false, where the open command would return
  // true.
  EXPECT_FALSE(loadSpectrumIntoSlot(*ws_, 2, notes.c_str(), main_, plot_));
  EXPECT_EQ(ws_->slots[0].loaded, 1);
  EXPECT_STREQ(ws_->slots[0].label, "star.dat");
  EXPECT_EQ(labelControlText(0), "star.dat");
  EXPECT_EQ(ws_->slots[1].loaded, 0);
  EXPECT_STREQ(ws_->slots[1].label, "other.dat");
  EXPECT_EQ(labelControlText(1), "File 2");
  EXPECT_EQ(ws_->slots[2].loaded, 0);
  EXPECT_EQ(ws_->slots[2].label[0], '\0');
  EXPECT_EQ(labelControlText(2), "File 3");
  // Slot 2 was refused, so its nudges must not have replaced "delta".
  EXPECT_TRUE(deltaShown());
  EXPECT_EQ(ws_->view.xSpan, view.xSpan);
  EXPECT_EQ(ws_->view.ySpan, view.ySpan);
  ASSERT_EQ(platform_testing::messageBoxes().size(), 3u);
  for (const auto& box : platform_testing::messageBoxes()) {
    EXPECT_EQ(box.text, notes.string() + "\nholds no spectrum: no line begins with two numbers.");
    EXPECT_EQ(box.owner, main_);
  }
}

TEST_F(SlotCommandsTest, SlotTwoSwapsItsNudgesWithDelta) {
  EXPECT_TRUE(deltaShown());
  EXPECT_EQ(slot2NudgesShown(), 0);
  const fs::path star = writeSpectrum("star.dat", "4000 1\n");
  open(1, star);
  // Opening and clearing slot 1 must leave the swap alone; it follows slot 2, opened below and
  // cleared by 322.
  run(321);
  EXPECT_TRUE(deltaShown());
  EXPECT_EQ(slot2NudgesShown(), 0);
  open(2, star);
  EXPECT_FALSE(deltaShown());
  EXPECT_EQ(slot2NudgesShown(), 4);
  run(322);
  EXPECT_TRUE(deltaShown());
  EXPECT_EQ(slot2NudgesShown(), 0);
}

}  // namespace
