// The "s" buttons and "delta" end to end through the main window, on the demo spectra.
#include <gtest/gtest.h>

#include <vector>

#include "processing/fft_smooth.h"
#include "tests/app/main_window_fixture.h"
#include "tests/app/view_window_io.h"

class SmoothAndDelta : public MainWindowTest {
 protected:
  // Opens a demo spectrum into a slot with its "o" button.
  void openInto(int slot, const char* name) {
    platform_testing::answerFileDialog(demoSpectrum(name));
    command(316 + slot);
    platform_testing::runUntilIdle();
  }
};

// Two presses of "s" at width 8 smooth slot 1 twice, repaint the plot and keep the view and
// bounds; "Reset Scale" brings the file's fluxes back.
TEST_F(SmoothAndDelta, SmoothButtonSmoothsItsSlotAgainOnEachPress) {
  platform_testing::answerFileDialog(demoSpectrum("g2v_demo.txt"));
  command(317);
  const SpectrumSlot& slot = theWorkspace.slots[1];
  ASSERT_EQ(slot.pointCount, 1000);
  for (int i = 0; i < 6; ++i) command(504);
  ASSERT_EQ(theWorkspace.smoothWidth, 8);
  const ViewWindow view = theWorkspace.view;
  const DataBounds bounds = theWorkspace.bounds;
  std::vector<float> expected(kSmoothAreaSize);
  for (int j = 0; j < 1000; ++j) expected[j] = slot.plotPoints[j].flux;
  fftSmooth(expected.data(), 1000, 8.0f);
  fftSmooth(expected.data(), 1000, 8.0f);

  platform_testing::runUntilIdle();
  const int paints = platform_testing::paintCount(theShell.plotWindow);
  command(325);
  command(325);
  platform_testing::runUntilIdle();
  EXPECT_GT(platform_testing::paintCount(theShell.plotWindow), paints);
  for (int j = 0; j < 1000; ++j) {
    ASSERT_EQ(slot.plotPoints[j].flux, expected[j]) << j;
    ASSERT_EQ(slot.plotPoints[j].wavelength, slot.sourcePoints[j].wavelength) << j;
  }
  EXPECT_EQ(theWorkspace.view, view);
  EXPECT_EQ(theWorkspace.bounds.yMax, bounds.yMax);

  command(201);
  for (int j = 0; j < 1000; ++j) ASSERT_EQ(slot.plotPoints[j].flux, slot.sourcePoints[j].flux);
}

// "delta" with slot 0 or slot 1 empty does nothing: slot 2 stays empty, "delta" stays shown.
TEST_F(SmoothAndDelta, DeltaNeedsSlotsZeroAndOne) {
  for (int loaded : {316, 317}) {
    platform_testing::answerFileDialog(demoSpectrum("a0v_demo.txt"));
    command(loaded);
    command(225);
    platform_testing::runUntilIdle();
    EXPECT_EQ(theWorkspace.slots[2].loaded, 0) << loaded;
    EXPECT_EQ(theWorkspace.slots[2].pointCount, 0) << loaded;
    EXPECT_EQ(textOf(control(402)), "File 3") << loaded;
    EXPECT_TRUE(IsWindowVisible(control(225))) << loaded;
    command(loaded + 4);  // its "c"
    platform_testing::runUntilIdle();
  }
}

// "delta" fills slot 2, names it, swaps its button for slot 2's nudges and keeps the view; after
// "Reset Scale" the difference is still there, stacked like any slot (slot 3 loaded below it).
TEST_F(SmoothAndDelta, DeltaFormsTheDifferenceThatResetScaleKeepsAndStacks) {
  theWorkspace.stackOffset = 0.5f;
  openInto(0, "k0v_demo.txt");
  openInto(1, "g2v_demo.txt");
  openInto(3, "a0v_demo.txt");
  const ViewWindow view = theWorkspace.view;
  command(225);
  platform_testing::runUntilIdle();
  const SpectrumSlot& delta = theWorkspace.slots[2];
  ASSERT_EQ(delta.loaded, 1);
  ASSERT_EQ(delta.pointCount, 1000);
  EXPECT_EQ(theWorkspace.loadedCount, 4);
  EXPECT_EQ(textOf(control(402)), "delta");
  EXPECT_STREQ(delta.label, "delta");
  EXPECT_FALSE(IsWindowVisible(control(225)));
  for (int id : {304, 305, 312, 313}) EXPECT_TRUE(IsWindowVisible(control(id))) << id;
  EXPECT_EQ(theWorkspace.view, view);
  const SpectrumSlot& k0 = theWorkspace.slots[0];
  const SpectrumSlot& g2 = theWorkspace.slots[1];
  // Slot 1 is displayed one offset up, slot 3 being the only loaded slot above it.
  EXPECT_NEAR(delta.plotPoints[500].flux,
              0.5f + k0.sourcePoints[500].flux - (g2.sourcePoints[500].flux + 0.5f), 1e-6);
  const std::vector<SpectrumPoint> difference(delta.sourcePoints, delta.sourcePoints + 1000);

  command(201);
  for (int j = 0; j < 1000; ++j) {
    ASSERT_EQ(delta.sourcePoints[j].flux, difference[j].flux) << j;
    ASSERT_NEAR(delta.plotPoints[j].flux, difference[j].flux + 0.5f, 1e-6) << j;
  }
  EXPECT_LE(theWorkspace.bounds.yMin, delta.plotPoints[500].flux);
}
