// A fixture that starts the real main window (offscreen) in a scratch start directory of its
// own, with every message box acknowledged, and sends it commands as its buttons do. The start
// directory holds what prepareStart puts there (nothing by default: no catalogue, no settings)
// and is removed after the window, which writes its settings there, is gone.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// A demo spectrum of the source tree, found from the environment's KORVA_SOURCE_DIR or else
// from the source tree the tests were built from.
inline std::string demoSpectrum(const char* name) {
  const char* source = std::getenv("KORVA_SOURCE_DIR");
  const std::string root = source != nullptr ? std::string(source) : KORVA_SOURCE_DIR;
  return root + "/data/demo/" + name;
}

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    startDirectory = scratch_.path();
    workFolder_.emplace(startDirectory);
    prepareStart(startDirectory);
    platform_testing::acknowledgeAllMessageBoxes();
    mainWindow = createMainWindow(GetModuleHandleA(nullptr), SW_SHOWNORMAL);
    ASSERT_NE(mainWindow, nullptr);
    ASSERT_EQ(theShell.mainWindow, mainWindow);
    ASSERT_NE(theShell.plotWindow, nullptr);
    platform_testing::runUntilIdle();
    startMessageBoxes = platform_testing::messageBoxes();
    platform_testing::clearMessageBoxes();
  }

  void TearDown() override {
    platform_testing::resetPlatform();
    workFolder_.reset();
  }

  // Puts files into the start directory before the main window is created.
  virtual void prepareStart(const std::filesystem::path&) {}

  // The command a button sends, handled at once.
  void command(int id) { SendMessageA(mainWindow, WM_COMMAND, static_cast<WPARAM>(id), 0); }

  HWND control(int id) const { return GetDlgItem(mainWindow, id); }

  HWND mainWindow = nullptr;
  ScratchDir scratch_{"korva-app"};
  std::optional<CurrentDirectoryScope> workFolder_;
  std::filesystem::path startDirectory;  // the scratch folder the program starts in
  std::vector<platform_testing::MessageBoxRecord> startMessageBoxes;  // shown while starting
};
