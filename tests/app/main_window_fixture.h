// A fixture that starts the real main window (offscreen), with every message box acknowledged,
// and sends it commands as its buttons do.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/main_window.h"
#include "platform/testing.h"
#include "platform/winapi.h"
#include "tests/support/scratch_dir.h"
#include "workspace/workspace.h"

// The caption of a window.
inline std::string textOf(HWND window) {
  char text[300] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// A window's rectangle in its parent's client area.
inline RECT rectOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

// A demo spectrum of the source tree, found from KORVA_SOURCE_DIR or else from the fixture
// directory (tests/app/fixtures under the source tree).
inline std::string demoSpectrum(const char* name) {
  const char* source = std::getenv("KORVA_SOURCE_DIR");
  const std::string root = source != nullptr ? std::string(source) : KORVA_FIXTURE_DIR "/../../..";
  return root + "/data/demo/" + name;
}

// The program starts in a folder of the test's own, so whatever it reads or writes in its start
// directory stays there and goes with it.
class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    platform_testing::acknowledgeAllMessageBoxes();
    workFolder_.emplace(scratch_.path());
    mainWindow = createMainWindow(GetModuleHandleA(nullptr), SW_SHOWNORMAL);
    ASSERT_NE(mainWindow, nullptr);
    ASSERT_EQ(theShell.mainWindow, mainWindow);
    ASSERT_NE(theShell.plotWindow, nullptr);
    platform_testing::runUntilIdle();
  }

  void TearDown() override {
    platform_testing::resetPlatform();
    workFolder_.reset();
  }

  // The command a button sends, handled at once.
  void command(int id) { SendMessageA(mainWindow, WM_COMMAND, static_cast<WPARAM>(id), 0); }

  HWND control(int id) const { return GetDlgItem(mainWindow, id); }

  HWND mainWindow = nullptr;
  ScratchDir scratch_{"korva-app"};
  std::optional<CurrentDirectoryScope> workFolder_;
};
