// A window class for platform tests that logs every message it receives, and a fixture that
// registers it and resets the platform after each test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/testing.h"
#include "platform/winapi.h"

// Gives platform tests a window whose procedure records each message and runs hooks that a test
// can set. testWindowProc, messagesOf and the tests share the one TestWindowHooks object returned
// by hooks(). PlatformTest clears that object and registers the window class before each test, and
// afterwards resets the platform and clears the hooks again. A test therefore sets its hooks
// first, then creates windows or plays input, and reads the log last.
struct LoggedMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

struct TestWindowHooks {
  std::vector<LoggedMessage> log;                     // every message, in arrival order
  std::function<void(HWND)> onCreate;                 // runs inside WM_CREATE
  std::function<void(HWND, UINT, WPARAM)> onMessage;  // runs for every other message
  std::function<void(HDC)> paint;                     // draws inside BeginPaint .. EndPaint
};

// The window procedure is a plain callback with no argument for test state, so it reaches the
// hooks through this single static object.
inline TestWindowHooks& hooks() {
  static TestWindowHooks instance;
  return instance;
}

inline LRESULT CALLBACK testWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Logged before any hook runs, so a hook already finds its own message in the log.
  hooks().log.push_back({window, message, wParam, lParam});
  switch (message) {
    case WM_CREATE:
      // The hooks are optional, and calling an empty std::function would throw.
      if (hooks().onCreate) hooks().onCreate(window);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint and EndPaint run even with no paint hook: BeginPaint marks the window as
      // painted, and without it WM_PAINT would keep coming back.
      HDC dc = BeginPaint(window, &paint);
      if (hooks().paint) hooks().paint(dc);
      EndPaint(window, &paint);
      return 0;
    }
    default:
      if (hooks().onMessage) hooks().onMessage(window, message, wParam);
      // Default handling follows the hook; the wheel test depends on it to pass a turn on to the
      // parent.
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

// Returns copies in arrival order, which stay valid when later messages make the log grow.
inline std::vector<LoggedMessage> messagesOf(UINT message) {
  std::vector<LoggedMessage> found;
  for (const LoggedMessage& logged : hooks().log) {
    if (logged.message == message) found.push_back(logged);
  }
  return found;
}

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hooks() = TestWindowHooks{};
    WNDCLASSA windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = testWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = "Test Window";
    // Registering a name twice fails with 0, so each test depends on the reset in TearDown having
    // removed the class.
    ASSERT_NE(RegisterClassA(&windowClass), 0);
  }
  void TearDown() override {
    platform_testing::resetPlatform();
    // Drops the hooks' lambdas, which may refer to locals of the test that has just ended.
    hooks() = TestWindowHooks{};
  }

  static HWND createTopLevel(int width = 400, int height = 300) {
    // Placed at 0, 0 with no parent; the name has to match the class registered in SetUp.
    return CreateWindowExA(0, "Test Window", "Test", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                           width, height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  static HWND createChild(HWND parent, int id, int x, int y, int width, int height,
                          DWORD style = 0) {
    return CreateWindowExA(0, "Test Window", "Child", WS_CHILD | WS_VISIBLE | style, x, y, width,
                           height, parent, controlId(id), GetModuleHandleA(nullptr), nullptr);
  }
  static HWND createButton(HWND parent, int id, const char* caption, int x, int y,
                           DWORD style = 0) {
    return CreateWindowExA(0, "button", caption, WS_CHILD | WS_VISIBLE | style, x, y, 60, 20,
                           parent, controlId(id), GetModuleHandleA(nullptr), nullptr);
  }
};
