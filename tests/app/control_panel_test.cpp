// The panel's controls exist with their captions, ids and places in both layouts; the plot window
// follows the layout and the window size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/main_window_fixture.h"

namespace {

// One width serves both layouts, because switching moves the controls without resizing them. The
// height, 20 for all, is checked in expectPlaces.
struct ExpectedControl {
  int id;
  std::string caption;
  int normalX;
  int normalY;
  int fullX;
  int fullY;
  int width;
};

// Written out from the panel's description: the top rows stay, the rest move.
std::vector<ExpectedControl> expectedControls() {
  std::vector<ExpectedControl> controls = {
      {200, "Mouse Scale", 0, 0, 0, 0, 100},    {201, "Reset Scale", 100, 0, 100, 0, 100},
      {202, "Normalize", 200, 0, 200, 0, 90},   {203, "Rectify", 290, 0, 290, 0, 80},
      {204, "Accept", 370, 0, 370, 0, 70},      {213, "Copy", 440, 0, 440, 0, 60},
      {215, "Color", 500, 0, 500, 0, 60},       {214, "W on B", 560, 0, 560, 0, 80},
      {221, "About", 640, 0, 640, 0, 50},       {205, "Symbol", 0, 20, 0, 20, 70},
      {224, "Full Width", 70, 20, 70, 20, 100}, {222, "ZEPH", 170, 20, 170, 20, 80},
      {223, "Auto", 250, 20, 250, 20, 70},      {218, "Legend", 320, 20, 320, 20, 70},
      {206, "Y Zoom In", 0, 40, 0, 40, 80},     {219, "Y Zoom Out", 80, 40, 80, 40, 90},
      {211, "Up", 170, 40, 170, 40, 30},        {212, "Down", 200, 40, 200, 40, 50},
      {207, "Zoom In", 250, 40, 250, 40, 90},   {220, "Zoom Out", 340, 40, 340, 40, 90},
      {208, "=>", 430, 40, 430, 40, 30},        {209, "<=", 460, 40, 460, 40, 30},
      {500, "Offset", 0, 400, 640, 20, 150},    {501, "u", 70, 420, 710, 40, 20},
      {502, "d", 90, 420, 730, 40, 20},         {503, "Smooth", 0, 500, 640, 60, 150},
      {504, "u", 70, 520, 710, 80, 20},         {505, "d", 90, 520, 730, 80, 20},
      {225, "delta", 30, 200, 350, 80, 60},
  };
  // The id of button j for slot i is firstIds[j] + steps[j] * i. The first four kinds come in
  // interleaved pairs, hence the step of 2: slot 2 has 304 and 305 for "+" and "-", and 312 and
  // 313 for "u" and "d".
  const int firstIds[] = {300, 301, 308, 309, 316, 320, 324};
  const int steps[] = {2, 2, 2, 2, 1, 1, 1};
  const char* captions[] = {"+", "-", "u", "d", "o", "c", "s"};
  for (int i = 0; i < 4; ++i) {
    // In the normal layout the slots are stacked 60 apart; at full width they stand side by side,
    // 160 apart.
    controls.push_back(
        {400 + i, "File " + std::to_string(i + 1), 0, 60 + 60 * i, 160 * i, 60, 150});
    for (int j = 0; j < 7; ++j) {
      // For i = 2 and j = 3 this gives id 313 at (70, 200), or at (390, 80) in full width. The
      // first four buttons of that slot cover x from 10 to 90, where "delta" lies from 30 to 90.
      controls.push_back({firstIds[j] + steps[j] * i, captions[j], 10 + 20 * j, 80 + 60 * i,
                          160 * i + 10 + 20 * j, 80, 20});
    }
  }
  return controls;
}

using ControlPanel = MainWindowTest;

void expectPlaces(HWND mainWindow, bool fullWidth) {
  for (const ExpectedControl& expected : expectedControls()) {
    const HWND handle = GetDlgItem(mainWindow, expected.id);
    // A missing control ends the helper, since its handle is used below. A wrong place or caption
    // is only recorded, so one run reports them all.
    ASSERT_NE(handle, nullptr) << "control " << expected.id;
    const RECT rect = rectOf(handle);
    const int x = fullWidth ? expected.fullX : expected.normalX;
    const int y = fullWidth ? expected.fullY : expected.normalY;
    EXPECT_EQ(rect.left, x) << "control " << expected.id;
    EXPECT_EQ(rect.top, y) << "control " << expected.id;
    EXPECT_EQ(rect.right - rect.left, expected.width) << "control " << expected.id;
    EXPECT_EQ(rect.bottom - rect.top, 20) << "control " << expected.id;
    EXPECT_EQ(textOf(handle), expected.caption) << "control " << expected.id;
  }
}

// The last two arguments are the right and bottom edges, not a width and a height.
void expectPlotRect(int left, int top, int right, int bottom) {
  const RECT plot = rectOf(theShell.plotWindow);
  EXPECT_EQ(plot.left, left);
  EXPECT_EQ(plot.top, top);
  EXPECT_EQ(plot.right, right);
  EXPECT_EQ(plot.bottom, bottom);
}

TEST_F(ControlPanel, EveryControlStartsAtItsNormalPlace) {
  EXPECT_EQ(textOf(mainWindow), "KORVA Version 2.4a");
  EXPECT_EQ(textOf(theShell.plotWindow), "Korva");
  expectPlaces(mainWindow, false);
  // The plot begins below three rows of 20 and to the right of the slot column, which is 150 wide,
  // and reaches the edges of the client area.
  expectPlotRect(150, 60, theShell.clientWidth, theShell.clientHeight);
}

TEST_F(ControlPanel, FullWidthMovesThePanelAndBackAgain) {
  command(224);
  EXPECT_EQ(theWorkspace.fullWidth, 1);
  expectPlaces(mainWindow, true);
  // Without the column at the left the plot starts at 0. The slot rows at 60 and 80 now lie above
  // it, which puts its top at 100.
  expectPlotRect(0, 100, theShell.clientWidth, theShell.clientHeight);
  // Going back must restore the exact normal places, not merely clear the flag.
  command(224);
  EXPECT_EQ(theWorkspace.fullWidth, 0);
  expectPlaces(mainWindow, false);
  expectPlotRect(150, 60, theShell.clientWidth, theShell.clientHeight);
}

// "delta" and slot 2's four nudge buttons share a place: at start only "delta" shows, in either
// layout.
TEST_F(ControlPanel, DeltaShowsAndSlotTwoNudgesAreHidden) {
  // The switch at the end of each pass makes the second one run at full width.
  for (int pass = 0; pass < 2; ++pass) {
    for (const ExpectedControl& expected : expectedControls()) {
      const bool hidden =
          expected.id == 304 || expected.id == 305 || expected.id == 312 || expected.id == 313;
      EXPECT_EQ(IsWindowVisible(control(expected.id)) != 0, !hidden) << "control " << expected.id;
    }
    command(224);
  }
}

TEST_F(ControlPanel, ResizingMovesOnlyThePlotWindow) {
  // The low word carries the new width and the high word the height, which become the right and
  // bottom edges of the plot.
  SendMessageA(mainWindow, WM_SIZE, 0, MAKELPARAM(700, 500));
  EXPECT_EQ(theShell.clientWidth, 700);
  EXPECT_EQ(theShell.clientHeight, 500);
  expectPlotRect(150, 60, 700, 500);
  expectPlaces(mainWindow, false);
  command(224);
  // A resize at full width must keep that layout's corner at (0, 100) and not fall back to the
  // normal one.
  SendMessageA(mainWindow, WM_SIZE, 0, MAKELPARAM(640, 480));
  expectPlotRect(0, 100, 640, 480);
}

// A window made smaller than the panel gives the plot no room rather than a negative size.
TEST_F(ControlPanel, ATinyWindowGivesThePlotZeroSize) {
  // Plain subtraction would give 100 - 150 = -50 and 40 - 60 = -20. Both are held at 0, so the
  // right and bottom edges equal the left and top.
  SendMessageA(mainWindow, WM_SIZE, 0, MAKELPARAM(100, 40));
  expectPlotRect(150, 60, 150, 60);
}

}  // namespace
