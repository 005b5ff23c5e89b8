// Windows, controls, sent and posted messages, timers and mouse capture.
#include <chrono>
#include <limits>
#include <thread>

#include "tests/platform/platform_fixture.h"

namespace {

using WindowsMessages = PlatformTest;

// clickButton drives the button and the test reads the result from the fixture's log: messagesOf
// picks the entries of one message, each with its window, wParam and lParam. The button is a
// child, so its click must show up as a WM_COMMAND logged for the parent, not for the button
// itself.
TEST_F(WindowsMessages, ButtonClickReachesParentAsCommandWithItsId) {
  HWND main = createTopLevel();
  ASSERT_NE(main, nullptr);
  HWND button = createButton(main, 213, "Copy", 10, 0);
  HWND label = CreateWindowExA(0, "static", "File 1", WS_CHILD | WS_VISIBLE, 0, 60, 150, 20, main,
                               controlId(400), GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(button, nullptr);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(GetDlgItem(main, 213), button);
  EXPECT_EQ(GetDlgItem(main, 400), label);
  EXPECT_EQ(GetParent(button), main);

  platform_testing::clickButton(button);
  const auto commands = messagesOf(WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].window, main);
  // WM_COMMAND packs two values into wParam: the control id in the low word and the notification
  // code in the high word. lParam carries the control's handle, so a parent can tell two controls
  // with one id apart.
  EXPECT_EQ(LOWORD(commands[0].wParam), 213);
  EXPECT_EQ(HIWORD(commands[0].wParam), BN_CLICKED);
  EXPECT_EQ(commands[0].lParam, reinterpret_cast<LPARAM>(button));

  char text[32];
  // The return value counts characters without the terminator, so "File 1" gives 6.
  EXPECT_EQ(GetWindowTextA(label, text, sizeof text), 6);
  EXPECT_STREQ(text, "File 1");
  SetWindowTextA(label, "spectrum.dat");
  EXPECT_EQ(GetWindowTextA(label, text, 5), 4);  // cut to the buffer, terminator included
  EXPECT_STREQ(text, "spec");
}

// Press and release are driven separately here, because the button has to show its pushed state
// between them while the parent still hears nothing.
TEST_F(WindowsMessages, HeldButtonReportsPushedBitAndClicksOnRelease) {
  HWND main = createTopLevel();
  HWND button = createButton(main, 208, "=>", 430, 40);
  // BM_GETSTATE returns several state bits in one value. The mask keeps focus or check bits from
  // disturbing the comparison.
  EXPECT_EQ(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
  platform_testing::pressButton(button);
  EXPECT_EQ(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
  EXPECT_TRUE(messagesOf(WM_COMMAND).empty());
  platform_testing::releaseButton(button);
  EXPECT_EQ(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
  EXPECT_EQ(messagesOf(WM_COMMAND).size(), 1u);
}

// The same button is clicked twice, hidden and then shown. The log is not cleared in between, so
// the final count of one proves that the first click left nothing behind to arrive later.
TEST_F(WindowsMessages, HiddenButtonReceivesNoClicks) {
  HWND main = createTopLevel();
  HWND button = createButton(main, 302, "+", 10, 80);
  ShowWindow(button, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(button));
  platform_testing::clickButton(button);
  EXPECT_TRUE(messagesOf(WM_COMMAND).empty());
  ShowWindow(button, SW_SHOW);
  platform_testing::clickButton(button);
  EXPECT_EQ(messagesOf(WM_COMMAND).size(), 1u);
}

TEST_F(WindowsMessages, CreateSendsCreateThenSizeWithClientSize) {
  CREATESTRUCTA seen{};
  HWND childInCreate = nullptr;
  hooks().onCreate = [&](HWND window) {
    // The hook runs while WM_CREATE is being handled and its entry is the newest in the log. The
    // structure behind lParam belongs to the creation call, so it is copied now, and before the
    // child is created, since a further log entry would move back().
    seen = *reinterpret_cast<const CREATESTRUCTA*>(hooks().log.back().lParam);
    childInCreate = createButton(window, 200, "Mouse Scale", 0, 0);  // the handle already works
  };
  HWND main = createTopLevel(800, 600);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(seen.cx, 800);
  EXPECT_EQ(seen.cy, 600);
  EXPECT_STREQ(seen.lpszClass, "Test Window");
  EXPECT_EQ(GetDlgItem(main, 200), childInCreate);
  ASSERT_GE(hooks().log.size(), 2u);
  EXPECT_EQ(hooks().log[0].message, WM_CREATE);
  // Exactly one WM_SIZE belongs to the creation. Its lParam holds the client width in the low word
  // and the height in the high word.
  const auto sizes = messagesOf(WM_SIZE);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(LOWORD(static_cast<WPARAM>(sizes[0].lParam)), 800);
  EXPECT_EQ(HIWORD(static_cast<WPARAM>(sizes[0].lParam)), 600);
  RECT client;
  ASSERT_TRUE(GetClientRect(main, &client));
  // A client rectangle starts at 0, 0, so right and bottom are its width and height. They equal
  // the requested 800 x 600, so this top-level window loses no room to a frame.
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);
}

TEST_F(WindowsMessages, BorderedChildKeepsItsClientInsideTheBorderAndMoves) {
  HWND main = createTopLevel(800, 600);
  HWND plot = createChild(main, 0, 150, 60, 650, 540, WS_BORDER);
  RECT client, outer;
  GetClientRect(plot, &client);
  // The border takes one pixel on each side: 650 - 2 = 648 and 540 - 2 = 538.
  EXPECT_EQ(client.right, 648);
  EXPECT_EQ(client.bottom, 538);
  MoveWindow(plot, 0, 100, 800, 500, TRUE);
  // GetWindowRect answers in screen coordinates and includes the border. The parent's client area
  // begins at the screen origin here, so the numbers match those given to MoveWindow: 0 + 800 and
  // 100 + 500.
  GetWindowRect(plot, &outer);
  EXPECT_EQ(outer.left, 0);
  EXPECT_EQ(outer.top, 100);
  EXPECT_EQ(outer.right, 800);
  EXPECT_EQ(outer.bottom, 600);
  const auto sizes = messagesOf(WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  // Creating windows logs WM_SIZE too, so the last entry is the one that tells about the move. Its
  // width is again the client's, 800 - 2 = 798.
  EXPECT_EQ(sizes.back().window, plot);
  EXPECT_EQ(LOWORD(static_cast<WPARAM>(sizes.back().lParam)), 798);
}

TEST_F(WindowsMessages, PostedMessagesRunAfterTheCurrentOneInOrder) {
  // These values travel as the wParam of WM_COMMAND to tell the posts apart; they are not used as
  // message numbers.
  constexpr UINT kFirst = WM_USER + 1, kSecond = WM_USER + 2, kFromCreate = WM_USER + 3;
  std::vector<UINT> order;
  hooks().onCreate = [&](HWND window) { PostMessageA(window, WM_COMMAND, kFromCreate, 0); };
  hooks().onMessage = [&](HWND window, UINT message, WPARAM wParam) {
    if (message == WM_COMMAND) {
      order.push_back(static_cast<UINT>(wParam));
      if (wParam == kFromCreate) {
        PostMessageA(window, WM_COMMAND, kFirst, 0);
        PostMessageA(window, WM_COMMAND, kSecond, 0);
        order.push_back(0);  // the handler finishes before either posted message runs
      }
    }
  };
  HWND main = createTopLevel();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(order.empty());  // nothing posted during creation runs inside CreateWindowExA
  // True means that the queue ran dry without a quit pending. This call is also what first lets
  // the message posted during creation run.
  EXPECT_TRUE(platform_testing::runUntilIdle());
  EXPECT_EQ(order, (std::vector<UINT>{kFromCreate, 0, kFirst, kSecond}));
}

TEST_F(WindowsMessages, MessageLoopDeliversPostedMessagesThenQuitWithItsCode) {
  HWND main = createTopLevel();
  PostMessageA(main, WM_COMMAND, 1, 0);
  PostQuitMessage(3);
  PostMessageA(main, WM_COMMAND, 2, 0);  // still before the quit: the queue drains first
  MSG msg;
  std::vector<WPARAM> got;
  // GetMessageA returns zero for WM_QUIT, which ends the loop before got is touched. It still
  // fills msg, so the exit code 3 can be read from wParam afterwards.
  while (GetMessageA(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    got.push_back(msg.wParam);
  }
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_EQ(got, (std::vector<WPARAM>{1, 2}));
}

TEST_F(WindowsMessages, CloseDestroysTheWindowAndItsChildren) {
  HWND main = createTopLevel();
  HWND button = createButton(main, 201, "Reset Scale", 100, 0);
  // Default handling of WM_CLOSE destroys the window, which sends WM_DESTROY, and that makes this
  // hook ask for the quit. The chain has to work without anyone calling DestroyWindow directly.
  hooks().onMessage = [](HWND, UINT message, WPARAM) {
    if (message == WM_DESTROY) PostQuitMessage(0);
  };
  SendMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(main));
  EXPECT_FALSE(IsWindow(button));
  EXPECT_EQ(messagesOf(WM_DESTROY).size(), 1u);
  EXPECT_FALSE(platform_testing::runUntilIdle());  // the quit is pending
}

TEST_F(WindowsMessages, DestroyingAgainWhileBeingDestroyedIsRefused) {
  HWND main = createTopLevel();
  // Starts as TRUE so that the test also fails when the hook never runs. The nested call must
  // return FALSE and must not send a second WM_DESTROY, or the hook would call itself without end.
  BOOL again = TRUE;
  hooks().onMessage = [&](HWND window, UINT message, WPARAM) {
    if (message == WM_DESTROY) again = DestroyWindow(window);
  };
  EXPECT_TRUE(DestroyWindow(main));
  EXPECT_FALSE(again);
  EXPECT_EQ(messagesOf(WM_DESTROY).size(), 1u);
  EXPECT_FALSE(IsWindow(main));
}

TEST_F(WindowsMessages, InvalidatingAnyRectangleIsSafe) {
  HWND main = createTopLevel(100, 80);
  ShowWindow(main, SW_SHOW);
  constexpr LONG kLow = std::numeric_limits<LONG>::min();
  constexpr LONG kHigh = std::numeric_limits<LONG>::max();
  // The first rectangle is 4294967295 wide, more than a LONG can hold, so a plain right - left
  // would overflow. The second is inverted, and the third ends at the client's corner without
  // covering a pixel.
  for (const RECT& r : {RECT{kLow, kLow, kHigh, kHigh}, RECT{50, 50, 10, 10}, RECT{-5, -5, 0, 0}}) {
    EXPECT_TRUE(InvalidateRect(main, &r, TRUE));
  }
  // Lets the pending repaint of the shown window work with the collected rectangles; the test asks
  // no more than that it finishes.
  platform_testing::runUntilIdle();
}

TEST_F(WindowsMessages, TimerDeliversTicksWithItsId) {
  HWND main = createTopLevel();
  EXPECT_EQ(SetTimer(main, 1, 10, nullptr), 1u);
  // Waits for a real tick of the 10 ms timer. The bound of 200 rounds of 5 ms gives it at least a
  // second on a busy machine, yet ends the test if no tick comes.
  for (int i = 0; i < 200 && messagesOf(WM_TIMER).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    platform_testing::runUntilIdle();
  }
  ASSERT_FALSE(messagesOf(WM_TIMER).empty());
  EXPECT_EQ(messagesOf(WM_TIMER)[0].wParam, 1u);
  EXPECT_TRUE(KillTimer(main, 1));
  // The second kill finds no timer and reports failure.
  EXPECT_FALSE(KillTimer(main, 1));

  hooks().log.clear();
  platform_testing::fireTimer(main, 1);  // killed: silent
  EXPECT_TRUE(messagesOf(WM_TIMER).empty());
  // With a period of a minute no real tick can interfere, so the single WM_TIMER must come from
  // fireTimer.
  SetTimer(main, 2, 60000, nullptr);
  platform_testing::fireTimer(main, 2);
  ASSERT_EQ(messagesOf(WM_TIMER).size(), 1u);
  EXPECT_EQ(messagesOf(WM_TIMER)[0].wParam, 2u);
}

TEST_F(WindowsMessages, CaptureRedirectsMouseInputWithTranslatedPositions) {
  HWND main = createTopLevel(800, 600);
  HWND plot = createChild(main, 0, 150, 60, 650, 540);
  platform_testing::mouseMove(plot, 5, 7);
  auto moves = messagesOf(WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].window, plot);
  EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 5);

  // SetCapture returns the previous owner, and there was none.
  EXPECT_EQ(SetCapture(plot), nullptr);
  EXPECT_EQ(GetCapture(), plot);
  hooks().log.clear();
  platform_testing::mouseLeftDown(main, 10, 20);  // over the main window, left of the plot
  const auto downs = messagesOf(WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].window, plot);
  // The plot starts at 150, 60 in the main window, so the point becomes -140, -40. GET_X_LPARAM
  // keeps the sign, where LOWORD would read 65396.
  EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 10 - 150);  // signed: left of and above the plot
  EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), 20 - 60);

  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
  hooks().log.clear();
  // Same point as the press, but without capture it goes to the window it was aimed at.
  platform_testing::mouseLeftUp(main, 10, 20);
  const auto ups = messagesOf(WM_LBUTTONUP);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0].window, main);
}

TEST_F(WindowsMessages, CursorShapeIsTheOneLastSet) {
  EXPECT_EQ(platform_testing::currentCursor(), nullptr);
  SetCursor(LoadCursorA(nullptr, IDC_CROSS));
  // The platform reports the IDC_ value itself, so it can be compared with the name given to
  // LoadCursorA.
  EXPECT_EQ(platform_testing::currentCursor(), IDC_CROSS);
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_EQ(platform_testing::currentCursor(), IDC_ARROW);
}

TEST_F(WindowsMessages, CurrentDirectoryRoundTripsAndReportsTheSizeNeeded) {
  char start[1024];
  const DWORD length = GetCurrentDirectoryA(sizeof start, start);
  ASSERT_GT(length, 0u);
  // On success the result leaves out the terminator; when the buffer is too small it is the size
  // needed, terminator included. Hence the one more than length.
  EXPECT_EQ(GetCurrentDirectoryA(2, start), length + 1);
  char buffer[1024];
  // Reads the path again into a fresh buffer, because the contents of start are not relied on
  // after the call that was too short.
  GetCurrentDirectoryA(sizeof buffer, buffer);
  ASSERT_TRUE(SetCurrentDirectoryA("/"));
  char root[8];
  EXPECT_EQ(GetCurrentDirectoryA(sizeof root, root), 1u);
  EXPECT_STREQ(root, "/");
  EXPECT_FALSE(SetCurrentDirectoryA("/no/such/directory/anywhere"));
  // The current directory belongs to the whole process, so it is put back for the tests that
  // follow.
  EXPECT_TRUE(SetCurrentDirectoryA(buffer));
}

}  // namespace
