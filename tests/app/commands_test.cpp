// The command table driven through the main window procedure, as the buttons send it.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tests/app/main_window_fixture.h"
#include "tests/app/view_window_io.h"

namespace {

using Commands = MainWindowTest;

// Left wavelength, span, lower flux edge and height: the view runs from 3800 to 4600 and from 0 to
// 10.
constexpr ViewWindow kStartView = {3800, 800, 0, 10};

// The texts the main window's last paint drew, with their positions.
struct DrawnText {
  std::string text;
  int x;
  int y;
  // Kept so that a test can check that the numbers are drawn without a background box.
  int bkMode;
};

// The order of painting is kept, and callers rely on it to tell the offset from the smooth width.
std::vector<DrawnText> drawnTexts(HWND window) {
  std::vector<DrawnText> texts;
  for (const DrawCommand& c : platform_testing::lastPaint(window).commands) {
    if (c.op == DrawOp::Text) texts.push_back({c.text, c.x1, c.y1, c.bkMode});
  }
  return texts;
}

void expectStatusNumbers(HWND mainWindow, const std::string& offset, const std::string& smooth,
                         POINT offsetAt, POINT smoothAt) {
  // The last paint may predate the values under test, so a new one is forced and carried out
  // before its texts are read.
  InvalidateRect(mainWindow, nullptr, TRUE);
  platform_testing::runUntilIdle();
  const std::vector<DrawnText> texts = drawnTexts(mainWindow);
  // This must stop the helper on failure, since the lines below index both texts.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, offset);
  EXPECT_EQ(texts[0].x, offsetAt.x);
  EXPECT_EQ(texts[0].y, offsetAt.y);
  EXPECT_EQ(texts[1].text, smooth);
  EXPECT_EQ(texts[1].x, smoothAt.x);
  EXPECT_EQ(texts[1].y, smoothAt.y);
  for (const DrawnText& t : texts) EXPECT_EQ(t.bkMode, TRANSPARENT);
}

TEST_F(Commands, StartsWithTheStartWindowAndItsDirectory) {
  EXPECT_EQ(theWorkspace.view, kStartView);
  EXPECT_EQ(theWorkspace.smoothWidth, 2);
  EXPECT_EQ(theWorkspace.colorOn, 1);
  char directory[300] = {};
  GetCurrentDirectoryA(sizeof directory, directory);
  EXPECT_STREQ(theWorkspace.startDirectory, directory);
}

TEST_F(Commands, ZoomInThroughTheWindowGives3950To4550) {
  // Only the growth of this count matters, as the window has already been painted a number of
  // times that the test does not fix.
  const int plotPaints = platform_testing::paintCount(theShell.plotWindow);
  command(207);
  // The left edge moves in by 150 and the right edge, from 4600 to 4550, by 50, so this zoom is
  // not centred.
  EXPECT_EQ(theWorkspace.view, (ViewWindow{3950, 600, 0, 10}));
  platform_testing::runUntilIdle();
  EXPECT_GT(platform_testing::paintCount(theShell.plotWindow), plotPaints);
}

struct CommandCase {
  int id;
  ViewWindow before;
  ViewWindow after;
};

TEST_F(Commands, ViewCommandsAtTheirEdges) {
  // Each pair of rows around a limit pins where a step changes. A span of 100 scrolls by 5 but 101
  // by 50, and a height of 99 moves up by 1 but 100 by 10. Scrolling left from 30 stops at 0
  // instead of reaching -20, and moving down from -30 lands on 0.
  const CommandCase cases[] = {
      {207, kStartView, {3950, 600, 0, 10}},
      {220, kStartView, {3600, 1200, 0, 10}},
      {206, kStartView, {3800, 800, 1, 7}},
      {219, kStartView, {3800, 800, 0, 15}},
      {206, {3800, 800, 4, 1}, {3800, 800, 4, 1}},  // a height of 1 is kept, not made 0
      {219, {3800, 800, 4, 1}, {3800, 800, 4, 2}},  // and can still be widened
      {208, {4000, 100, 0, 10}, {4005, 100, 0, 10}},
      {208, {4000, 101, 0, 10}, {4050, 101, 0, 10}},
      {216, {4000, 101, 0, 10}, {4050, 101, 0, 10}},
      {209, {30, 800, 0, 10}, {0, 800, 0, 10}},
      {217, {4000, 100, 0, 10}, {3995, 100, 0, 10}},
      {211, {3800, 800, 0, 99}, {3800, 800, 1, 99}},
      {211, {3800, 800, 0, 100}, {3800, 800, 10, 100}},
      {212, {3800, 800, -30, 10}, {3800, 800, 0, 10}},
      {207, {6600, -20, 0, 10}, {6600, -20, 0, 10}},  // the empty view never reaches a span of 0
  };
  for (const CommandCase& c : cases) {
    // Setting the view directly keeps the rows independent, so a failure in one does not shift the
    // next.
    theWorkspace.view = c.before;
    command(c.id);
    EXPECT_EQ(theWorkspace.view, c.after) << "command " << c.id << " from " << c.before;
  }
}

TEST_F(Commands, RepeatedZoomInSettlesAtForty) {
  std::vector<int> spans;
  for (int press = 0; press < 13; ++press) {
    command(207);
    spans.push_back(theWorkspace.view.xSpan);
  }
  // The last two presses both give 40, which shows the floor; the origin must stay put there as
  // well.
  EXPECT_EQ(spans, (std::vector<int>{600, 450, 300, 200, 160, 130, 100, 80, 70, 60, 50, 40, 40}));
  EXPECT_EQ(theWorkspace.view.xOrigin, 4300);
}

TEST_F(Commands, TheNotificationCodeIsIgnored) {
  // The id is the low word and the notification code the high word. Code 1 makes the whole
  // parameter 65536 + 207 = 65743, so a handler that compared it unsplit would miss the command.
  SendMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(207, 1), 0);
  EXPECT_EQ(theWorkspace.view, (ViewWindow{3950, 600, 0, 10}));
}

// Ids in no row change nothing.
TEST_F(Commands, IdsWithoutARowDoNothing) {
  // A view other than the start view also exposes an id that wrongly resets the scale. Ids 400,
  // 500 and 503 are the "File 1", "Offset" and "Smooth" controls of the panel.
  theWorkspace.view = {4000, 300, 5, 20};
  for (int id : {0, 210, 400, 500, 503, 999}) {
    command(id);
  }
  EXPECT_EQ(theWorkspace.view, (ViewWindow{4000, 300, 5, 20}));
  EXPECT_EQ(theWorkspace.mouseScaleState, 0);
  EXPECT_EQ(theWorkspace.normalizeMode, 0);
  EXPECT_EQ(theWorkspace.rectifyMode, 0);
  EXPECT_EQ(theWorkspace.lineOverlayOn, 0);
  EXPECT_TRUE(platform_testing::messageBoxes().empty());
}

TEST_F(Commands, DisplaySwitches) {
  struct SwitchCase {
    int id;
    // A pointer to member lets one loop drive switches that live in different fields.
    int Workspace::*flag;
    int before;
    int after;
  };
  // Each switch is tried from both values, because a command that only ever set its flag to 1
  // would pass half of the rows.
  const SwitchCase cases[] = {
      {205, &Workspace::symbolsOn, 0, 1},    {205, &Workspace::symbolsOn, 1, 0},
      {218, &Workspace::legendOn, 0, 1},     {218, &Workspace::legendOn, 1, 0},
      {214, &Workspace::whiteOnBlack, 0, 1}, {214, &Workspace::whiteOnBlack, 1, 0},
      {215, &Workspace::colorOn, 1, 0},      {215, &Workspace::colorOn, 0, 1},
  };
  for (const SwitchCase& c : cases) {
    theWorkspace.*c.flag = c.before;
    command(c.id);
    EXPECT_EQ(theWorkspace.*c.flag, c.after) << "command " << c.id << " from " << c.before;
  }
}

TEST_F(Commands, OffsetAndSmoothButtonsAtTheirLimits) {
  struct ValueCase {
    std::vector<int> presses;
    float offset;
    int smooth;
    std::string offsetText;
    std::string smoothText;
  };
  // The offset moves in tenths and stops at 0, the smooth width in ones and stops at 2. In the
  // last row the width goes 2, 3, 2, 2. A single digit is padded to two places, hence " 2".
  const ValueCase cases[] = {
      {{}, 0.0f, 2, "0.0", " 2"},
      {{501, 501, 501}, 0.3f, 2, "0.3", " 2"},
      {{502}, 0.0f, 2, "0.0", " 2"},
      {{501, 501, 502}, 0.1f, 2, "0.1", " 2"},
      {{505}, 0.0f, 2, "0.0", " 2"},
      {{504, 504}, 0.0f, 4, "0.0", " 4"},
      {{504, 505, 505}, 0.0f, 2, "0.0", " 2"},
  };
  for (const ValueCase& c : cases) {
    theWorkspace.stackOffset = 0.0f;
    theWorkspace.smoothWidth = 2;
    for (int id : c.presses) command(id);
    EXPECT_NEAR(theWorkspace.stackOffset, c.offset, 1e-6) << c.offsetText;
    // Tenths are inexact in a float, so stepping down could end slightly below zero; the tolerance
    // above would let that pass.
    EXPECT_GE(theWorkspace.stackOffset, 0.0f);
    EXPECT_EQ(theWorkspace.smoothWidth, c.smooth);
    expectStatusNumbers(mainWindow, c.offsetText, c.smoothText, {10, 422}, {10, 522});
  }
}

// The offset reaches the plot only at the next rebuild; its buttons repaint the main window alone.
TEST_F(Commands, OffsetButtonsRepaintOnlyTheMainWindow) {
  // Paints still pending from the setup are carried out before counting, or they would be taken
  // for the work of the buttons.
  platform_testing::runUntilIdle();
  const int plotPaints = platform_testing::paintCount(theShell.plotWindow);
  const int mainPaints = platform_testing::paintCount(mainWindow);
  command(501);
  command(504);
  platform_testing::runUntilIdle();
  EXPECT_EQ(platform_testing::paintCount(theShell.plotWindow), plotPaints);
  EXPECT_GT(platform_testing::paintCount(mainWindow), mainPaints);
}

TEST_F(Commands, SmoothWidthStopsAtTheLargestInt) {
  // The first press reaches the largest int and the second must leave it there, since adding one
  // more would overflow.
  theWorkspace.smoothWidth = std::numeric_limits<int>::max() - 1;
  command(504);
  command(504);
  EXPECT_EQ(theWorkspace.smoothWidth, std::numeric_limits<int>::max());
}

TEST_F(Commands, StatusNumbersMoveWithTheLayout) {
  // A width of two digits fills the field, so no padding is expected here.
  theWorkspace.smoothWidth = 12;
  command(224);
  expectStatusNumbers(mainWindow, "0.0", "12", {650, 42}, {650, 82});
}

TEST_F(Commands, AboutShowsItsBoxOwnedByTheMainWindow) {
  platform_testing::clearMessageBoxes();
  command(221);
  ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);
  const platform_testing::MessageBoxRecord& box = platform_testing::messageBoxes()[0];
  EXPECT_EQ(box.owner, mainWindow);
  EXPECT_EQ(box.caption, "About KORVA");
  EXPECT_EQ(box.type, MB_OK);
  EXPECT_EQ(box.text.rfind("KORVA\nVersion 2.4a\n", 0), 0u) << box.text;
  // Some text must follow the version, but its wording is left free.
  EXPECT_GT(box.text.size(), std::string("KORVA\nVersion 2.4a\n").size());
}

// With a span of 800 each step is 50. Two firings take the origin from 3800 to 3850 and 3900, and
// the click that ends the hold adds the last step.
TEST_F(Commands, HeldScrollButtonsRepeatWithTimerOne) {
  const HWND right = control(208);
  platform_testing::pressButton(right);
  platform_testing::fireTimer(mainWindow, 1);
  platform_testing::runUntilIdle();
  EXPECT_EQ(theWorkspace.view.xOrigin, 3850);
  platform_testing::fireTimer(mainWindow, 1);
  platform_testing::runUntilIdle();
  EXPECT_EQ(theWorkspace.view.xOrigin, 3900);
  platform_testing::releaseButton(right);
  platform_testing::runUntilIdle();
  EXPECT_EQ(theWorkspace.view.xOrigin, 3950) << "the click on release moves once more";

  // The same timer must now follow the other button: one firing goes back from 3950 to 3900.
  const HWND left = control(209);
  platform_testing::pressButton(left);
  platform_testing::fireTimer(mainWindow, 1);
  platform_testing::runUntilIdle();
  EXPECT_EQ(theWorkspace.view.xOrigin, 3900);
  platform_testing::releaseButton(left);
  platform_testing::runUntilIdle();
}

TEST_F(Commands, TimersPostNothingWhileNoButtonIsHeld) {
  platform_testing::fireTimer(mainWindow, 1);
  platform_testing::fireTimer(mainWindow, 2);
  platform_testing::runUntilIdle();
  EXPECT_EQ(theWorkspace.view, kStartView);
}

TEST_F(Commands, LeftReleaseOverTheMainWindowAdvancesTheMouseZoom) {
  struct ReleaseCase {
    int before;
    int after;
    LPCSTR cursor;  // null: the cursor is not set
  };
  const ReleaseCase cases[] = {{1, 2, IDC_CROSS}, {2, 0, IDC_ARROW}, {0, 0, nullptr}};
  for (const ReleaseCase& c : cases) {
    // Clearing the cursor first makes "not set" visible; otherwise the arrow from the row before
    // would remain.
    SetCursor(nullptr);
    theWorkspace.mouseScaleState = c.before;
    SendMessageA(mainWindow, WM_LBUTTONUP, 0, MAKELPARAM(400, 500));
    EXPECT_EQ(theWorkspace.mouseScaleState, c.after) << "from " << c.before;
    EXPECT_EQ(platform_testing::currentCursor(), c.cursor) << "from " << c.before;
    // A release over the main window changes the state of the zoom but never the view.
    EXPECT_EQ(theWorkspace.view, kStartView);
  }
}

TEST_F(Commands, DestroyingTheMainWindowEndsTheLoop) {
  DestroyWindow(mainWindow);
  // A false result means that the message loop has been told to quit, not merely that it ran out
  // of messages.
  EXPECT_FALSE(platform_testing::runUntilIdle());
}

TEST_F(Commands, CopyPlacesThePlotPictureOnTheClipboard) {
  command(213);
  // The test runs no idle loop of its own before this check, so the request must already be
  // finished when the command returns.
  EXPECT_EQ(theWorkspace.copyPending, 0);
  const DisplayList picture = platform_testing::clipboardPicture();
  EXPECT_EQ(picture.width, 400);
  EXPECT_EQ(picture.height, 300);
  EXPECT_FALSE(picture.commands.empty());
}

}  // namespace
