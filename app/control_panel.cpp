/*
 * Lays out the buttons and labels of the main window from one table assembled at compile time.
 * Each entry holds a place for both layouts; creation uses the normal one, and a later move picks
 * either by the fullWidth flag. The plot window's rectangle and the status texts have coordinates
 * of their own that fit around the table's, so a change to the panel's rows or columns has to be
 * carried into them.
 */
#include "app/control_panel.h"

#include <algorithm>
#include <array>

namespace {

constexpr const char* kButton = "button";
constexpr const char* kStatic = "static";

// The top three rows, the same in both layouts.
constexpr PanelControl kTopRows[] = {
    {200, "Mouse Scale", kButton, 0, 0, 0, 0, 100, false},
    {201, "Reset Scale", kButton, 100, 0, 100, 0, 100, false},
    {202, "Normalize", kButton, 200, 0, 200, 0, 90, false},
    {203, "Rectify", kButton, 290, 0, 290, 0, 80, false},
    {204, "Accept", kButton, 370, 0, 370, 0, 70, false},
    {213, "Copy", kButton, 440, 0, 440, 0, 60, false},
    {215, "Color", kButton, 500, 0, 500, 0, 60, false},
    {214, "W on B", kButton, 560, 0, 560, 0, 80, false},
    {221, "About", kButton, 640, 0, 640, 0, 50, false},
    {205, "Symbol", kButton, 0, 20, 0, 20, 70, false},
    {224, "Full Width", kButton, 70, 20, 70, 20, 100, false},
    {222, "ZEPH", kButton, 170, 20, 170, 20, 80, false},
    {223, "Auto", kButton, 250, 20, 250, 20, 70, false},
    {218, "Legend", kButton, 320, 20, 320, 20, 70, false},
    {226, "Type", kButton, 390, 20, 390, 20, 60, false},
    {206, "Y Zoom In", kButton, 0, 40, 0, 40, 80, false},
    {219, "Y Zoom Out", kButton, 80, 40, 80, 40, 90, false},
    {211, "Up", kButton, 170, 40, 170, 40, 30, false},
    {212, "Down", kButton, 200, 40, 200, 40, 50, false},
    {207, "Zoom In", kButton, 250, 40, 250, 40, 90, false},
    {220, "Zoom Out", kButton, 340, 40, 340, 40, 90, false},
    {208, "=>", kButton, 430, 40, 430, 40, 30, false},
    {209, "<=", kButton, 460, 40, 460, 40, 30, false},
};

constexpr const char* kSlotLabelCaptions[] = {"File 1", "File 2", "File 3", "File 4"};
// The index is the column given to slotButtonId, so the order decides which command a button
// sends. A new caption needs kSlotColumns raised with it.
constexpr const char* kSlotColumnCaptions[] = {"+", "-", "u", "d", "o", "c", "s"};
constexpr int kSlotColumns = 7;
constexpr int kSlotCountOnPanel = 4;
constexpr int kDeltaAfterSlot = 2;  // "delta" lies over slot 2's nudge buttons

// Covers columns 1 to 3 of slot 2's row: they start at x = 30, 50 and 70 on y = 200 in the normal
// layout, and at 350, 370 and 390 on y = 80 in the full-width one, so 60 pixels span all three.
constexpr PanelControl kDeltaControl = {kDelta, "delta", kButton, 30, 200, 350, 80, 60, true};

// Created after the slot rows, "Smooth" before "Offset".
constexpr PanelControl kSettingsControls[] = {
    {503, "Smooth", kStatic, 0, 500, 640, 60, 150, true},
    {504, "u", kButton, 70, 520, 710, 80, 20, true},
    {505, "d", kButton, 90, 520, 730, 80, 20, true},
    {500, "Offset", kStatic, 0, 400, 640, 20, 150, true},
    {501, "u", kButton, 70, 420, 710, 40, 20, true},
    {502, "d", kButton, 90, 420, 730, 40, 20, true},
};

// Here 23 + 4 + 28 + 1 + 6 = 62. The sum must match what buildPanel writes: too small does not
// compile, and too large leaves zeroed entries with a null class name at the end.
constexpr std::size_t kControlCount = std::size(kTopRows) + kSlotCountOnPanel +
                                      kSlotCountOnPanel * kSlotColumns + 1 +
                                      std::size(kSettingsControls);

// The whole table in creation order: top rows, slot labels, slot rows with "delta" after slot
// 2's row, then the settings controls.
constexpr std::array<PanelControl, kControlCount> buildPanel() {
  std::array<PanelControl, kControlCount> table{};
  std::size_t n = 0;
  for (const PanelControl& control : kTopRows) table[n++] = control;
  for (int i = 0; i < kSlotCountOnPanel; ++i) {
    table[n++] = {kFirstSlotLabel + i,
                  kSlotLabelCaptions[i],
                  kStatic,
                  0,
                  60 + 60 * i,
                  160 * i,
                  60,
                  150,
                  true};
  }
  for (int i = 0; i < kSlotCountOnPanel; ++i) {
    for (int j = 0; j < kSlotColumns; ++j) {
      // Slots run downwards in the normal layout and across in the full-width one. The last button
      // of slot 3 (j = 6) is at (130, 260) or (610, 80); it ends at x = 150 or y = 100, just where
      // the plot window begins in that layout.
      table[n++] = {slotButtonId(i, j),
                    kSlotColumnCaptions[j],
                    kButton,
                    10 + 20 * j,
                    80 + 60 * i,
                    160 * i + 10 + 20 * j,
                    80,
                    20,
                    true};
    }
    if (i == kDeltaAfterSlot) table[n++] = kDeltaControl;
  }
  for (const PanelControl& control : kSettingsControls) table[n++] = control;
  return table;
}

constexpr std::array<PanelControl, kControlCount> kPanel = buildPanel();

}  // namespace

std::span<const PanelControl> panelControls() {
  return kPanel;
}

// Stops at the first failure; the controls already made remain children of mainWindow and go when
// it is destroyed. The id passed in the menu argument is what GetDlgItem later finds a control by.
bool createPanelControls(HWND mainWindow, HINSTANCE instance) {
  for (const PanelControl& control : kPanel) {
    const HWND handle =
        CreateWindowExA(0, control.className, control.caption, WS_CHILD | WS_VISIBLE,
                        control.normalX, control.normalY, control.width, kControlHeight, mainWindow,
                        controlId(control.id), instance, nullptr);
    if (handle == nullptr) return false;
  }
  return true;
}

void placePanelControls(HWND mainWindow, int fullWidth) {
  for (const PanelControl& control : kPanel) {
    if (!control.followsLayout) continue;
    const int x = fullWidth ? control.fullX : control.normalX;
    const int y = fullWidth ? control.fullY : control.normalY;
    MoveWindow(GetDlgItem(mainWindow, control.id), x, y, control.width, kControlHeight, TRUE);
  }
}

Placement plotWindowPlacement(int fullWidth, int clientWidth, int clientHeight) {
  // For a client of 800 by 600 the plot is 650 by 540 at (150, 60) in the normal layout and 800 by
  // 500 at (0, 100) in the full-width one.
  const int x = fullWidth ? 0 : 150;
  const int y = fullWidth ? 100 : 60;
  // A window made smaller than the panel leaves the plot empty, not of negative size.
  return {x, y, std::max(0, clientWidth - x), std::max(0, clientHeight - y)};
}

void movePlotWindow(HWND plotWindow, int fullWidth, int clientWidth, int clientHeight) {
  const Placement place = plotWindowPlacement(fullWidth, clientWidth, clientHeight);
  MoveWindow(plotWindow, place.x, place.y, place.width, place.height, TRUE);
}

// The text stands left of the "u" button of its setting, two pixels below the button's top. That
// button starts at x = 70 or 710, which leaves the text 60 pixels; it has to move along with
// kSettingsControls.
POINT stackOffsetTextPosition(int fullWidth) {
  return fullWidth ? POINT{650, 42} : POINT{10, 422};
}

POINT smoothWidthTextPosition(int fullWidth) {
  return fullWidth ? POINT{650, 82} : POINT{10, 522};
}
