// Keys, tooltips and the mouse wheel of the main window: a key does what its button does.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/control_panel.h"
#include "app/key_table.h"
#include "main_window_fixture.h"
#include "plot/plot_state.h"
#include "workspace/command_ids.h"
#include "workspace/slot_commands.h"

namespace {

using platform_testing::Modifiers;

Modifiers modifiersOf(const KeyBinding& key) {
  return {key.shift, key.control, key.alt};
}

bool sameWorkspace(const Workspace& a, const Workspace& b) {
  return std::memcmp(&a, &b, sizeof(Workspace)) == 0;
}

class WindowKeys : public MainWindowTest {
 protected:
  // Two spectra open, so that every command has something to change.
  void openTwo() {
    platform_testing::answerFileDialog(demoSpectrum("a0v_demo.txt"));
    command(slotButtonId(0, 4));
    platform_testing::answerFileDialog(demoSpectrum("g2v_demo.txt"));
    command(slotButtonId(1, 4));
    platform_testing::runUntilIdle();
  }

  void key(UINT virtualKey, Modifiers held = {}, bool repeat = false) {
    platform_testing::pressKey(mainWindow, virtualKey, held, repeat);
    platform_testing::runUntilIdle();
  }
};

// Every key of a button, pressed from one state, leaves the workspace exactly as the button's
// command does from that state; a key of a hidden button does nothing.
TEST_F(WindowKeys, EveryKeyOfAButtonDoesWhatItsButtonDoes) {
  openTwo();
  const auto start = std::make_unique<Workspace>(theWorkspace);
  int checked = 0;
  for (const KeyBinding& binding : keyBindings()) {
    const HWND button = control(binding.command);
    if (button == nullptr) continue;
    const std::string name = keyName(binding);
    showDifferenceSlotNudges(mainWindow, false);  // as at the start: "delta" shown
    const bool visible = IsWindowVisible(button) != 0;
    theWorkspace = *start;
    platform_testing::clearMessageBoxes();
    key(binding.virtualKey, modifiersOf(binding));
    const auto byKey = std::make_unique<Workspace>(theWorkspace);
    const auto keyBoxes = platform_testing::messageBoxes().size();
    theWorkspace = *start;
    showDifferenceSlotNudges(mainWindow, false);
    platform_testing::clearMessageBoxes();
    if (visible) {
      command(binding.command);
      platform_testing::runUntilIdle();
      EXPECT_EQ(keyBoxes, platform_testing::messageBoxes().size()) << name;
    }
    // "Type" loads its reference from a fresh temporary folder each time: only the file's name
    // can be the same.
    if (binding.command == kType) {
      EXPECT_EQ(std::filesystem::path(byKey->slots[0].sourcePath).filename(),
                std::filesystem::path(theWorkspace.slots[0].sourcePath).filename());
      std::memcpy(byKey->slots[0].sourcePath, theWorkspace.slots[0].sourcePath,
                  sizeof byKey->slots[0].sourcePath);
    }
    EXPECT_TRUE(sameWorkspace(*byKey, theWorkspace)) << name;
    theWorkspace.mouseScaleState = 0;
    ReleaseCapture();
    ++checked;
  }
  EXPECT_GT(checked, 50);
}

TEST_F(WindowKeys, ExamplesOfKeysAndTheirEffects) {
  openTwo();
  const ViewWindow view = theWorkspace.view;
  key(VK_RIGHT);
  EXPECT_EQ(theWorkspace.view.xOrigin, view.xOrigin + 50);
  key(VK_LEFT);
  EXPECT_EQ(theWorkspace.view.xOrigin, view.xOrigin);
  key(VK_OEM_PLUS);
  EXPECT_LT(theWorkspace.view.xSpan, view.xSpan);
  key(VK_OEM_PLUS, {true, false, false});  // "+" typed with Shift
  key(VK_OEM_MINUS);
  key(VK_OEM_MINUS);
  key('P');
  EXPECT_EQ(theWorkspace.symbolsOn, 1);
  key(VK_PRIOR);
  EXPECT_FLOAT_EQ(theWorkspace.stackOffset, 0.1f);
  key('M');
  EXPECT_EQ(theWorkspace.mouseScaleState, 1);
  key(VK_ESCAPE);
  EXPECT_EQ(theWorkspace.mouseScaleState, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  platform_testing::clearFileDialogs();
  key('O', {false, true, false});
  ASSERT_EQ(platform_testing::fileDialogs().size(), 1u);
  EXPECT_FALSE(platform_testing::fileDialogs()[0].save);
  key(VK_F1, {true, false, false});
  ASSERT_FALSE(platform_testing::messageBoxes().empty());
  EXPECT_EQ(platform_testing::messageBoxes().back().caption, "About KORVA");
  key(VK_F1);
  EXPECT_EQ(platform_testing::messageBoxes().back().caption, "Guide");  // not installed here
  key('Q');                                                             // no binding
}

TEST_F(WindowKeys, HeldKeysRepeatWhereTheirButtonRepeats) {
  openTwo();
  const ViewWindow view = theWorkspace.view;
  key(VK_RIGHT, {}, true);
  key(VK_RIGHT, {}, true);
  EXPECT_EQ(theWorkspace.view.xOrigin, view.xOrigin + 100);
  const float first = theWorkspace.slots[0].plotPoints[0].wavelength;
  key(VK_RIGHT, {false, true, false}, true);  // File 1's "+" repeats
  EXPECT_GT(theWorkspace.slots[0].plotPoints[0].wavelength, first);
  key(VK_UP, {}, true);  // "Up" does not repeat
  key('P', {}, true);
  EXPECT_EQ(theWorkspace.view.yOrigin, view.yOrigin);
  EXPECT_EQ(theWorkspace.symbolsOn, 0);
}

// The panel's own buttons: the top rows up to "delta", the slots' and the settings' buttons.
bool isPanelCommand(int id) {
  return (id >= kMouseScale && id <= kDelta) ||
         (id >= kFirstSlotCommand && id <= slotButtonId(kSlotCount - 1, 6)) ||
         (id >= kOffsetUp && id <= kSmoothDown);
}

TEST_F(WindowKeys, EveryButtonHasATooltipWithItsKey) {
  for (const PanelControl& panel : panelControls()) {
    if (std::strcmp(panel.className, "button") != 0 || !isPanelCommand(panel.id)) continue;
    const std::string tip = platform_testing::toolTip(control(panel.id));
    const KeyBinding* first = nullptr;
    for (const KeyBinding& binding : keyBindings()) {
      if (binding.command == panel.id && first == nullptr) first = &binding;
    }
    ASSERT_NE(first, nullptr) << panel.caption << " " << panel.id << " has no key";
    EXPECT_NE(tip.find("(" + keyName(*first)), std::string::npos) << tip;
  }
  EXPECT_EQ(platform_testing::toolTip(control(kZoomIn)),
            "Narrow the wavelength range (or turn the wheel) (+)");
  EXPECT_EQ(platform_testing::toolTip(control(slotButtonId(2, 4))),
            "Open a spectrum into File 3 (Ctrl+3)");
  // File 4's nudges: Shift with the arrows, which window managers leave alone, and still
  // Alt+Shift where it reaches the window.
  EXPECT_EQ(platform_testing::toolTip(control(slotButtonId(3, 0))),
            "Move File 4 to longer wavelengths (repeats while held) (Shift+Right, Alt+Shift+Right)");
}

// Every button's accessible name says what it does, for a reader of the screen.
TEST_F(WindowKeys, EveryButtonHasAnAccessibleNameSayingWhatItDoes) {
  for (const PanelControl& panel : panelControls()) {
    if (std::strcmp(panel.className, "button") != 0 || !isPanelCommand(panel.id)) continue;
    const std::string name = platform_testing::accessibleName(control(panel.id));
    EXPECT_EQ(name, describeCommand(panel.id)) << panel.caption;
    EXPECT_GT(name.size(), 10u) << panel.caption << " " << panel.id;
  }
  EXPECT_EQ(platform_testing::accessibleName(control(slotButtonId(0, 2))), "Move File 1 up");
  EXPECT_EQ(platform_testing::accessibleName(control(kOffsetUp)),
            "Raise the stacking offset (used at the next Reset Scale)");
}

// A tooltip stands inside the window, also for a button near its edge ("Type", "About") and a
// window narrower than the screen.
TEST_F(WindowKeys, EveryTooltipStaysInsideTheWindow) {
  MoveWindow(mainWindow, 0, 0, 560, 560, TRUE);  // every button still inside
  platform_testing::runUntilIdle();
  RECT client{};
  GetClientRect(mainWindow, &client);
  int shown = 0;
  for (const PanelControl& panel : panelControls()) {
    if (std::strcmp(panel.className, "button") != 0 || !IsWindowVisible(control(panel.id)))
      continue;
    const RECT tip = platform_testing::showToolTip(control(panel.id));
    if (tip.right <= tip.left) continue;
    ++shown;
    EXPECT_GE(tip.left, client.left) << panel.caption;
    EXPECT_LE(tip.right, client.right) << panel.caption << " " << tip.left << ".." << tip.right;
    EXPECT_GE(tip.top, client.top) << panel.caption;
    EXPECT_LE(tip.bottom, client.bottom) << panel.caption;
  }
  EXPECT_GT(shown, 20);
}

// The guide's table of keys names every key of the panel (the slots' keys go by ranges there).
TEST(GuideKeys, TheGuideNamesEveryKeyOfThePanel) {
  std::ifstream guide(std::string(KORVA_SOURCE_DIR) + "/docs/guide.md");
  ASSERT_TRUE(guide) << "no docs/guide.md";
  const std::string text((std::istreambuf_iterator<char>(guide)), {});
  const std::string table =
      text.substr(text.find("## Keys"), text.find("## Undo and redo") - text.find("## Keys"));
  for (const KeyBinding& binding : keyBindings()) {
    if (binding.command >= kFirstSlotCommand && binding.command < kOffsetUp &&
        binding.command != slotButtonId(0, 4)) {
      continue;
    }
    // A key stands in the first column, alone or in a list: "| Right, Left |".
    const std::string name = keyName(binding);
    bool found = false;
    for (const char* before : {"| ", ", "}) {
      for (const char* after : {" |", ",", " (", " to"}) {
        found = found || table.find(before + name + after) != std::string::npos;
      }
    }
    EXPECT_TRUE(found) << name;
  }
}

TEST_F(WindowKeys, TheWheelZoomsAboutThePointerInTheStepsOfTheZoomButtons) {
  openTwo();
  RECT plot{};
  GetClientRect(theShell.plotWindow, &plot);
  const int x = plot.right / 4;
  const ViewWindow view = theWorkspace.view;
  // The reference: "Zoom In" from the same window gives the span.
  ViewWindow zoomed = view;
  theWorkspace.view = zoomed;
  command(kZoomIn);
  const int spanIn = theWorkspace.view.xSpan;
  theWorkspace.view = view;

  platform_testing::turnWheel(theShell.plotWindow, x, plot.bottom / 2, kWheelDelta);
  platform_testing::runUntilIdle();
  EXPECT_EQ(theWorkspace.view.xSpan, spanIn);
  // The wavelength under the pointer stays within the rounding grid.
  const double before = view.xOrigin + (x - 0.05 * plot.right) / (0.9 * plot.right) * view.xSpan;
  const ViewWindow& now = theWorkspace.view;
  const double after = now.xOrigin + (x - 0.05 * plot.right) / (0.9 * plot.right) * now.xSpan;
  EXPECT_NEAR(after, before, 50.0);
  EXPECT_LT(now.xOrigin + now.xSpan / 2, view.xOrigin + view.xSpan / 2);  // moved toward it

  platform_testing::turnWheel(theShell.plotWindow, x, plot.bottom / 2, -kWheelDelta);
  platform_testing::runUntilIdle();
  EXPECT_GT(theWorkspace.view.xSpan, spanIn);

  // Half notches add up; with Shift the flux axis zooms as "Y Zoom In" does.
  const ViewWindow flat = theWorkspace.view;
  platform_testing::turnWheel(theShell.plotWindow, x, plot.bottom / 2, kWheelDelta / 2,
                              {true, false, false});
  EXPECT_EQ(theWorkspace.view.ySpan, flat.ySpan);
  platform_testing::turnWheel(theShell.plotWindow, x, plot.bottom / 2, kWheelDelta / 2,
                              {true, false, false});
  EXPECT_EQ(theWorkspace.view.ySpan, flat.ySpan * 3 / 4);
  EXPECT_EQ(theWorkspace.view.xSpan, flat.xSpan);
}

// The readout follows a view that moves under a pointer that stays put: a key, the wheel, undo.
TEST_F(WindowKeys, TheReadoutFollowsTheViewWithoutAPointerMovement) {
  openTwo();
  RECT plot{};
  GetClientRect(theShell.plotWindow, &plot);
  const POINT at{plot.right / 3, plot.bottom / 2};
  platform_testing::mouseMove(theShell.plotWindow, at.x, at.y);
  platform_testing::runUntilIdle();
  auto underPointer = [&] {
    return xToWavelength(theWorkspace.view, thePlotState.plotWidth, at.x);
  };
  const float first = thePlotState.readoutWavelength;
  EXPECT_FLOAT_EQ(first, underPointer());
  key(VK_RIGHT);  // "=>": the range moves 50 A
  EXPECT_FLOAT_EQ(thePlotState.readoutWavelength, first + 50.0f);
  key('Z', {false, true, false});  // undo
  EXPECT_FLOAT_EQ(thePlotState.readoutWavelength, first);
  for (int notch = 0; notch < 3; ++notch) {
    platform_testing::turnWheel(theShell.plotWindow, at.x, at.y, kWheelDelta);
    platform_testing::runUntilIdle();
    EXPECT_FLOAT_EQ(thePlotState.readoutWavelength, underPointer()) << notch;
  }
  key(VK_UP);  // the flux axis too
  EXPECT_FLOAT_EQ(thePlotState.readoutFlux,
                  yToFlux(theWorkspace.view, thePlotState.plotHeight, at.y));
}

// "Z" opens the chooser ready for the keyboard: Return takes the class set in it; a click on
// "ZEPH" opens it with none set.
class WindowKeysWithCatalogue : public WindowKeys {
 protected:
  void prepareStart(const std::filesystem::path& folder) override {
    std::filesystem::copy_file(demoSpectrum("linedata.dat"), folder / "linedata.dat");
  }
};

TEST_F(WindowKeysWithCatalogue, ZephFromTheKeyboardChoosesWithReturn) {
  platform_testing::typeIntoDialog({VK_RETURN});
  key('Z');
  EXPECT_EQ(theWorkspace.lineOverlayOn, 1);
  const int first = theWorkspace.selectedClass;  // the class chosen last, or the first one
  ASSERT_GE(first, 0);
  key('Z');  // off, without the chooser
  EXPECT_EQ(theWorkspace.lineOverlayOn, 0);
  platform_testing::typeIntoDialog({VK_DOWN, VK_RETURN});
  key('Z');
  EXPECT_EQ(theWorkspace.selectedClass, first + 1);
  key('Z');
  platform_testing::typeIntoDialog({VK_RETURN});
  platform_testing::clickButton(control(kZeph));
  platform_testing::runUntilIdle();
  EXPECT_EQ(theWorkspace.lineOverlayOn, 0);
  EXPECT_EQ(theWorkspace.selectedClass, -1);
}

}  // namespace
