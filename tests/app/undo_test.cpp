// Undo and redo of the main window across processing, opens, clears and views.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/key_table.h"
#include "app/undo_history.h"
#include "app/window_undo.h"
#include "main_window_fixture.h"
#include "workspace/command_ids.h"

namespace {

using platform_testing::Modifiers;

// Compares raw bytes, so every field takes part, along with any padding and the bytes of a text
// buffer past its end; a field added to Workspace is covered without a change here.
bool sameWorkspace(const Workspace& a, const Workspace& b) {
  return std::memcmp(&a, &b, sizeof(Workspace)) == 0;
}

// The labels live in window controls with consecutive ids, not in the Workspace, so the byte
// comparison cannot see them and they need this check of their own.
std::vector<std::string> labelTexts(HWND mainWindow) {
  std::vector<std::string> texts;
  for (int i = 0; i < kSlotCount; ++i)
    texts.push_back(textOf(GetDlgItem(mainWindow, kFirstSlotLabel + i)));
  return texts;
}

// Gathers paths only, subfolders included, so comparing two lists shows files that appeared,
// vanished or were renamed.
std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    files.push_back(entry.path());
  }
  return files;
}

class Undo : public MainWindowTest {
 protected:
  // The modifiers stand in the order Shift, Control, Alt: this is Ctrl+Z, and redo adds Shift.
  void undo() {
    platform_testing::pressKey(mainWindow, 'Z', {false, true, false});
    platform_testing::runUntilIdle();
  }
  void redo() {
    platform_testing::pressKey(mainWindow, 'Z', {true, true, false});
    platform_testing::runUntilIdle();
  }
  void run(int id) {
    command(id);
    platform_testing::runUntilIdle();
  }
  void open(int slot, const char* name) {
    // The answer has to be waiting before the command runs, because the command itself asks for
    // the file.
    platform_testing::answerFileDialog(demoSpectrum(name));
    run(slotButtonId(slot, 4));
  }
};

// Every step of a session mixing processing, opens, clears and views is taken back one by one
// to the start, byte for byte, and redone to the end; files on disk stay as they are.
TEST_F(Undo, UndoToTheStartAndRedoToTheEndGiveThoseStatesByteForByte) {
  const auto start = std::make_unique<Workspace>(theWorkspace);
  const auto startLabels = labelTexts(mainWindow);
  std::vector<std::unique_ptr<Workspace>> states;
  // Keeps the state after each action, so states[i] is both the result of step i and the starting
  // point of step i + 1. Each action must make exactly one undo step, since the loops below call
  // undo and redo once per entry.
  auto step = [&](auto action) {
    action();
    states.push_back(std::make_unique<Workspace>(theWorkspace));
  };
  step([&] { open(0, "a0v_demo.txt"); });
  step([&] { run(kNormalize); });
  step([&] {
    platform_testing::cancelFileDialog();
    run(kAccept);  // divided, not saved
  });
  step([&] { run(slotButtonId(0, 6)); });  // smooth File 1
  step([&] { open(2, "g2v_demo.txt"); });  // discards every slot's processing
  step([&] { run(kZoomIn); });
  step([&] {
    RECT plot{};
    GetClientRect(theShell.plotWindow, &plot);
    platform_testing::turnWheel(theShell.plotWindow, plot.right / 3, plot.bottom / 2, kWheelDelta);
    platform_testing::runUntilIdle();
  });
  step([&] { run(kRectify); });
  step([&] {
    RECT plot{};
    GetClientRect(theShell.plotWindow, &plot);
    platform_testing::mouseLeftDown(theShell.plotWindow, plot.right / 2, plot.bottom / 2);
    platform_testing::mouseLeftUp(theShell.plotWindow, plot.right / 2, plot.bottom / 2);
    platform_testing::runUntilIdle();
  });
  step([&] {
    platform_testing::cancelFileDialog();
    run(kAccept);  // the continuum's division
  });
  step([&] { run(slotButtonId(0, 0)); });  // a nudge
  step([&] { run(kResetScale); });         // which Reset Scale discards
  step([&] { run(slotButtonId(0, 0)); });
  step([&] { run(slotButtonId(0, 5)); });  // clear File 1, which resets the scale
  step([&] { run(kYZoomIn); });
  step([&] { run(kOffsetUp); });
  const auto endLabels = labelTexts(mainWindow);
  const auto files = filesIn(startDirectory);
  // Unless "delta" is hidden by now, the later checks that undo shows it and redo hides it again
  // would prove nothing.
  ASSERT_FALSE(IsWindowVisible(control(kDelta)));

  // The unsigned index is tested before it is lowered, so with 16 steps the body sees 15 down to 0
  // and never a wrapped value.
  for (std::size_t i = states.size(); i-- > 0;) {
    ASSERT_TRUE(sameWorkspace(theWorkspace, *states[i])) << "before undo of step " << i;
    undo();
  }
  EXPECT_TRUE(sameWorkspace(theWorkspace, *start));
  EXPECT_EQ(labelTexts(mainWindow), startLabels);
  EXPECT_TRUE(IsWindowVisible(control(kDelta)));
  // An undo with an empty history must also leave the redo steps alone, as the loop below still
  // needs all of them.
  undo();  // nothing more to take back
  EXPECT_TRUE(sameWorkspace(theWorkspace, *start));

  for (std::size_t i = 0; i < states.size(); ++i) {
    redo();
    EXPECT_TRUE(sameWorkspace(theWorkspace, *states[i])) << "after redo of step " << i;
  }
  EXPECT_EQ(labelTexts(mainWindow), endLabels);
  EXPECT_FALSE(IsWindowVisible(control(kDelta)));
  EXPECT_EQ(filesIn(startDirectory), files);
}

TEST_F(Undo, ANewStepForgetsWhatCouldBeRedoneAndTheLastFiftyStepsAreKept) {
  const ViewWindow start = theWorkspace.view;
  for (int i = 0; i < 60; ++i) run(kFluxUp);
  for (int i = 0; i < 60; ++i) undo();
  // Only 50 of the 60 steps are kept, so the last ten undos find nothing and the first ten moves
  // of 1 remain.
  EXPECT_EQ(theWorkspace.view.yOrigin, start.yOrigin + 10);
  EXPECT_EQ(theUndoHistory.undo.size(), 0u);
  EXPECT_EQ(theUndoHistory.redo.size(), kUndoSteps);
  run(kWavelengthUp);
  // The new step has emptied the redo list, so this redo must not bring back a flux move.
  redo();
  EXPECT_EQ(theWorkspace.view.yOrigin, start.yOrigin + 10);
  EXPECT_EQ(theWorkspace.view.xOrigin, start.xOrigin + 50);
  // A command that changes nothing ("Down" at the bottom) is no step.
  for (int i = 0; i < 12; ++i) run(kFluxDown);
  EXPECT_EQ(theWorkspace.view.yOrigin, 0);
  undo();
  // From 10, ten presses reach 0 and two more change nothing; had those two been recorded, this
  // undo would still give 0.
  EXPECT_EQ(theWorkspace.view.yOrigin, 1);
}

TEST_F(Undo, AHeldOrRepeatedMoveIsOneStep) {
  const ViewWindow start = theWorkspace.view;
  run(kWavelengthUp);
  run(kWavelengthUpRepeat);
  platform_testing::pressKey(mainWindow, VK_RIGHT, {}, true);
  platform_testing::runUntilIdle();
  run(kWavelengthDown);
  // Three moves up and one down: 50 + 50 + 50 - 50. The three moves up, sent as a command, a
  // repeat command and a held key, merge into one step, while the change of direction starts
  // another.
  EXPECT_EQ(theWorkspace.view.xOrigin, start.xOrigin + 100);
  undo();
  EXPECT_EQ(theWorkspace.view.xOrigin, start.xOrigin + 150);
  undo();
  EXPECT_EQ(theWorkspace.view.xOrigin, start.xOrigin);
}

TEST_F(Undo, ModesOfTheMouseAndTheLayoutAreNotSteps) {
  run(kFullWidth);
  run(kMouseScale);
  run(kZoomIn);
  // One undo must reach past neither mode: it takes back the zoom alone, bringing the span to 800
  // again while both flags stay at 1.
  undo();
  EXPECT_EQ(theWorkspace.fullWidth, 1);
  EXPECT_EQ(theWorkspace.mouseScaleState, 1);
  EXPECT_EQ(theWorkspace.view.xSpan, 800);
}

// Undoing a "Reset Scale" that took a new offset brings the curves back unstacked, and the
// legend's names with them: each stands where its curve is, not where the new offset would be.
TEST_F(Undo, UndoingAResetAfterAnOffsetChangeKeepsTheLegendByItsCurves) {
  open(0, "a0v_demo.txt");
  open(1, "g2v_demo.txt");
  run(kLegend);
  for (int i = 0; i < 3; ++i) run(kOffsetUp);
  run(kResetScale);
  undo();
  InvalidateRect(theShell.plotWindow, nullptr, TRUE);
  platform_testing::runUntilIdle();
  const DisplayList& paint = platform_testing::lastPaint(theShell.plotWindow);
  int checked = 0;
  for (const DrawCommand& c : paint.commands) {
    if (c.op != DrawOp::Text || (c.text != "a0v_demo" && c.text != "g2v_demo")) continue;
    const SpectrumSlot& slot = theWorkspace.slots[c.text == "a0v_demo" ? 0 : 1];
    EXPECT_EQ(slot.stackRaise, 0.0);  // as before the reset
    const ViewWindow& v = theWorkspace.view;
    const int y = static_cast<int>(
        0.875 * paint.height -
        (10 * (slot.stackRaise + 1) - v.yOrigin) / v.ySpan * 0.75 * paint.height - 18);
    EXPECT_EQ(c.y1, y) << c.text;
    ++checked;
  }
  EXPECT_EQ(checked, 2);
}

}  // namespace
