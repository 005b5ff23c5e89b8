// A fixture for the line identification code: a window whose paint runs a given drawing (so its
// display list holds that drawing alone), the workspace and catalogue at their start, and every
// message box acknowledged and recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "lines/line_catalogue.h"
#include "platform/display_list.h"
#include "platform/testing.h"
#include "platform/winapi.h"
#include "plot/catalogue_layer.h"
#include "resources/dialogs.h"
#include "workspace/workspace.h"

inline std::function<void(HDC, int, int)>& windowPainting() {
  static std::function<void(HDC, int, int)> paint;
  return paint;
}

inline LRESULT CALLBACK drawingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
  RECT client{};
  GetClientRect(window, &client);
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  if (windowPainting()) windowPainting()(dc, client.right, client.bottom);
  EndPaint(window, &paint);
  return 0;
}

class LinesTest : public testing::Test {
 protected:
  void SetUp() override {
    resetWorkspace(theWorkspace);
    theLineCatalogue = LineCatalogue{};
    windowPainting() = nullptr;
    registerDialogTemplates();
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = drawingWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "Lines Test Window";
    RegisterClassA(&windowClass);
    platform_testing::acknowledgeAllMessageBoxes(true);
    platform_testing::clearMessageBoxes();
  }
  void TearDown() override {
    setCatalogueLayer(nullptr);
    setLineHelpProc(nullptr);
    windowPainting() = nullptr;
    platform_testing::resetPlatform();
  }

  // A top-level window with a client area of width x height pixels.
  static HWND createWindow(int width, int height) {
    HWND window =
        CreateWindowExA(0, "Lines Test Window", "Lines", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                        nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, width);
    EXPECT_EQ(client.bottom, height);
    return window;
  }
};

// Paints `window` with `drawing` and returns the display list of that paint.
inline const DisplayList& paintWith(HWND window, std::function<void(HDC, int, int)> drawing) {
  windowPainting() = std::move(drawing);
  SendMessageA(window, WM_PAINT, 0, 0);
  return platform_testing::lastPaint(window);
}

// Gives class `index` of the catalogue a name and the entries {wavelength, label}.
inline void setClass(LineCatalogue& catalogue, int index, const char* name,
                     const std::vector<std::pair<int, const char*>>& entries) {
  LineClass& c = catalogue.classes[index];
  std::strncpy(c.name, name, kClassNameSize - 1);
  c.lineCount = static_cast<int>(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    c.lines[i].wavelength = entries[i].first;
    std::strncpy(c.lines[i].lineLabel, entries[i].second, kLineLabelSize - 1);
  }
}
