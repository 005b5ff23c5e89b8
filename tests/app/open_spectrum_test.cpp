// Opening a demo spectrum through a slot's "o" and clearing it with "c", end to end through the
// main window; and the start directory read at creation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/main_window_fixture.h"
#include "tests/app/view_window_io.h"

namespace {

using OpenSpectrum = MainWindowTest;

// What the message boxes shown so far said, for failure messages.
std::string messageBoxTexts() {
  std::string texts;
  for (const auto& box : platform_testing::messageBoxes())
    texts += box.caption + ": " + box.text + "\n";
  return texts;
}

TEST_F(OpenSpectrum, OpenThenClearSlotZero) {
  platform_testing::answerFileDialog(demoSpectrum("a0v_demo.txt"));
  command(316);
  const SpectrumSlot& slot = theWorkspace.slots[0];
  ASSERT_EQ(slot.loaded, 1) << messageBoxTexts();
  EXPECT_EQ(slot.pointCount, 1000);
  EXPECT_STREQ(slot.label, "a0v_demo.txt");
  EXPECT_EQ(textOf(control(400)), "a0v_demo.txt");
  EXPECT_FLOAT_EQ(theWorkspace.bounds.xMin, 3700.0f);
  EXPECT_FLOAT_EQ(theWorkspace.bounds.xMax, 4699.0f);
  EXPECT_EQ(theWorkspace.view.xOrigin, 3700);
  EXPECT_EQ(theWorkspace.view.xSpan, 1100);
  EXPECT_TRUE(platform_testing::messageBoxes().empty());

  // "c" posts Reset Scale, which rebuilds with no slot loaded: the empty view.
  command(320);
  EXPECT_EQ(slot.loaded, 0);
  EXPECT_EQ(textOf(control(400)), "File 1");
  platform_testing::runUntilIdle();
  EXPECT_EQ(theWorkspace.loadedCount, 0);
  EXPECT_EQ(theWorkspace.view, (ViewWindow{50000, -49800, 1000000, 10}));
}

TEST_F(OpenSpectrum, ResetScaleUndoesANudgeAndZoom) {
  platform_testing::answerFileDialog(demoSpectrum("g2v_demo.txt"));
  command(316);
  const ViewWindow fitted = theWorkspace.view;
  const float firstWavelength = theWorkspace.slots[0].plotPoints[0].wavelength;
  command(300);
  EXPECT_NE(theWorkspace.slots[0].plotPoints[0].wavelength, firstWavelength);
  command(207);
  command(201);
  EXPECT_EQ(theWorkspace.slots[0].plotPoints[0].wavelength, firstWavelength);
  EXPECT_EQ(theWorkspace.view.xOrigin, fitted.xOrigin);
  EXPECT_EQ(theWorkspace.view.xSpan, fitted.xSpan);
}

// Timer 2 repeats a held "+" of a slot: each tick moves the spectrum one step of xSpan / 2000.
TEST_F(OpenSpectrum, HeldSlotNudgeRepeatsWithTimerTwo) {
  platform_testing::answerFileDialog(demoSpectrum("k0v_demo.txt"));
  command(317);
  ASSERT_EQ(theWorkspace.slots[1].loaded, 1);
  const float before = theWorkspace.slots[1].plotPoints[0].wavelength;
  const float step = static_cast<float>(theWorkspace.view.xSpan * 0.0005);
  const HWND plus = control(302);
  platform_testing::pressButton(plus);
  platform_testing::fireTimer(mainWindow, 2);
  platform_testing::fireTimer(mainWindow, 2);
  platform_testing::runUntilIdle();
  EXPECT_NEAR(theWorkspace.slots[1].plotPoints[0].wavelength, before + 2 * step, 1e-3);
  platform_testing::releaseButton(plus);
  platform_testing::runUntilIdle();
  EXPECT_NEAR(theWorkspace.slots[1].plotPoints[0].wavelength, before + 3 * step, 1e-3);
}

TEST_F(OpenSpectrum, SlotTwoSwapsDeltaForItsNudges) {
  platform_testing::answerFileDialog(demoSpectrum("f5v_demo.txt"));
  command(318);
  EXPECT_FALSE(IsWindowVisible(control(225)));
  for (int id : {304, 305, 312, 313}) EXPECT_TRUE(IsWindowVisible(control(id))) << id;
  command(322);
  platform_testing::runUntilIdle();
  EXPECT_TRUE(IsWindowVisible(control(225)));
  for (int id : {304, 305, 312, 313}) EXPECT_FALSE(IsWindowVisible(control(id))) << id;
}

TEST_F(OpenSpectrum, ACancelledDialogChangesNothing) {
  platform_testing::cancelFileDialog();
  command(316);
  EXPECT_EQ(theWorkspace.slots[0].loaded, 0);
  EXPECT_EQ(textOf(control(400)), "File 1");
  EXPECT_EQ(theWorkspace.view, (ViewWindow{3800, 800, 0, 10}));
}

TEST_F(OpenSpectrum, CommentLinesAtTheTopAreSkipped) {
  platform_testing::answerFileDialog(demoSpectrum("b8v_demo.txt"));
  command(319);
  EXPECT_EQ(theWorkspace.slots[3].pointCount, 1000);
  EXPECT_FLOAT_EQ(theWorkspace.slots[3].sourcePoints[0].wavelength, 3700.0f);
}

// A bad pixel written as -1e30 beside nan and inf lines: the view keeps the ordinary samples at
// its top and reaches down as far as it can, the curve is drawn, and no label is garbage.
TEST_F(OpenSpectrum, BadPixelFluxKeepsTheSpectrumInViewWithSoundLabels) {
  const std::filesystem::path file = startDirectory / "nanfile.txt";
  std::ofstream(file) << "3800 1.0\n3801 nan\n3802 inf\n3803 -1e30\n3804 0.5\n";
  platform_testing::answerFileDialog(file.string());
  for (const int command_ : {316, 201}) {  // the open's fitView, then Reset Scale's resetView
    command(command_);
    platform_testing::runUntilIdle();
    EXPECT_EQ(theWorkspace.slots[0].pointCount, 3);
    EXPECT_EQ(theWorkspace.view, (ViewWindow{3800, 200, 10 - INT_MAX, INT_MAX})) << command_;
    const DisplayList& paint = platform_testing::lastPaint(theShell.plotWindow);
    int curveLines = 0;
    for (const DrawCommand& c : paint.commands) {
      curveLines += c.op == DrawOp::LineTo && c.pen.color == RGB(255, 0, 0);
      EXPECT_EQ(c.text.find("214748"), std::string::npos) << c.text;
    }
    EXPECT_GE(curveLines, 1) << command_;
  }
}

// A start directory longer than the field holds is left empty, not cut to a path that names
// some other directory.
TEST(StartDirectory, TooLongIsLeftEmpty) {
  const ScratchDir base("korva-long-dir");
  std::filesystem::path deep = base.path();
  while (deep.string().size() <= 300) deep /= std::string(40, 'd');
  std::filesystem::create_directories(deep);
  const CurrentDirectoryScope inDeep(deep);
  platform_testing::acknowledgeAllMessageBoxes();
  ASSERT_NE(createMainWindow(GetModuleHandleA(nullptr), SW_SHOWNORMAL), nullptr);
  EXPECT_STREQ(theWorkspace.startDirectory, "");
  platform_testing::resetPlatform();
}

}  // namespace
