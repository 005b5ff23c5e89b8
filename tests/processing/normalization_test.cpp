// "Normalize" and "Rectify" as commands on the workspace: the preselected level, the two pending
// modes that exclude each other, and the levels that Accept refuses.
#include "processing/normalization.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/testing.h"
#include "processing/rectification.h"

namespace {

// Puts Normalize and Rectify through their button presses on a slot 0 filled by hand, then checks
// the pending mode, the level and the displayed fluxes. Pressing a button only sets up the mode
// and its level or continuum; the points change when divideByNormalizationLevel runs. All tests
// work on the one global workspace, so it is reset before each of them.
class Normalization : public testing::Test {
 protected:
  void SetUp() override {
    resetWorkspace(theWorkspace);
    platform_testing::acknowledgeAllMessageBoxes();
  }
  void TearDown() override { platform_testing::resetPlatform(); }

  // Slot 0 with these own fluxes, displayed `raise` higher.
  void setSlot0(const std::vector<float>& fluxes, double raise = 0.0) {
    SpectrumSlot& slot = theWorkspace.slots[0];
    slot.loaded = 1;
    slot.pointCount = static_cast<int>(fluxes.size());
    slot.stackRaise = raise;
    for (size_t i = 0; i < fluxes.size(); ++i) {
      slot.ownPoints[i] = {static_cast<float>(4000 + i), fluxes[i]};
      // The displayed copy must carry the raise, since the division takes it off and puts it back:
      // flux 2 raised by 0.5 is shown at 2.5.
      slot.plotPoints[i] = {static_cast<float>(4000 + i), raisedFlux(fluxes[i], raise)};
    }
  }

  Workspace& ws = theWorkspace;
};

TEST_F(Normalization, PicksTheFirstOfEqualMaximaAndSwitchesOffAgain) {
  // Points 1 and 3 tie at 2, so index 1 shows that a later equal flux does not replace the first.
  setSlot0({0.5f, 2.0f, 1.0f, 2.0f});
  normalizeCommand(ws, nullptr);
  EXPECT_EQ(ws.normalizeMode, 1);
  EXPECT_EQ(ws.normalizeIndex, 1);
  EXPECT_EQ(ws.normalizeLevel, 2.0f);
  normalizeCommand(ws, nullptr);
  EXPECT_EQ(ws.normalizeMode, 0);
  EXPECT_EQ(ws.normalizeLevel, 2.0f);
  EXPECT_EQ(ws.slots[0].plotPoints[1].flux, 2.0f);
}

TEST_F(Normalization, NoFluxAboveMinusOneLeavesTheLevelAtMinusOne) {
  for (const std::vector<float>& fluxes : {std::vector<float>{}, {-1.0f, -3.0f}}) {
    setSlot0(fluxes);
    // With the mode left on from the first pass, the second press would switch it off instead of
    // searching for a level.
    ws.normalizeMode = 0;
    // Neither series has a point 7, so finding 7 afterwards proves the search stored no index; a
    // flux equal to -1 does not count as above it.
    ws.normalizeIndex = 7;
    normalizeCommand(ws, nullptr);
    EXPECT_EQ(ws.normalizeLevel, -1.0f);
    EXPECT_EQ(ws.normalizeIndex, 7);
    EXPECT_TRUE(normalizationLevelUsable(ws));
  }
  // The slot still holds the second series: -1 / -1 = 1 and -3 / -1 = 3.
  divideByNormalizationLevel(ws);
  EXPECT_EQ(ws.slots[0].plotPoints[0].flux, 1.0f);
  EXPECT_EQ(ws.slots[0].plotPoints[1].flux, 3.0f);
}

TEST_F(Normalization, TheTwoPendingModesExcludeEachOther) {
  setSlot0({0, 1, 0, 2, 0, 1, 0});
  rectifyCommand(ws, nullptr, nullptr);
  EXPECT_EQ(ws.rectifyMode, 1);
  EXPECT_EQ(ws.continuum.count, 3);
  normalizeCommand(ws, nullptr);
  EXPECT_EQ(ws.rectifyMode, 0);
  EXPECT_EQ(ws.normalizeMode, 1);
  EXPECT_EQ(ws.continuum.count, 3);  // kept, no longer shown
  rectifyCommand(ws, nullptr, nullptr);
  EXPECT_EQ(ws.normalizeMode, 0);
  EXPECT_EQ(ws.rectifyMode, 1);
  EXPECT_EQ(ws.slots[0].plotPoints[3].flux, 2.0f);
  EXPECT_TRUE(platform_testing::messageBoxes().empty());
}

TEST_F(Normalization, RectifyTellsWhenNoContinuumCanBeDrawn) {
  // A steadily rising series has no interior peak, yet the mode still switches on with an empty
  // continuum.
  setSlot0({1, 2, 3, 4});
  rectifyCommand(ws, nullptr, nullptr);
  EXPECT_EQ(ws.rectifyMode, 1);
  EXPECT_EQ(ws.continuum.count, 0);
  ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);
  EXPECT_NE(platform_testing::messageBoxes()[0].text.find("fewer than two local maxima"),
            std::string::npos);
  // Pressed again it switches off, saying nothing.
  rectifyCommand(ws, nullptr, nullptr);
  EXPECT_EQ(ws.rectifyMode, 0);
  EXPECT_EQ(platform_testing::messageBoxes().size(), 1u);
}

TEST_F(Normalization, LevelsThatCannotDivide) {
  // The large flux decides the small levels: 1e30 / 1e-10 = 1e40 overflows a float, while 1e30 /
  // 1e-8 = 1e38 still fits.
  setSlot0({1e30f, 2.0f});
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  const float kInfinity = std::numeric_limits<float>::infinity();
  struct Case {
    float level;
    bool usable;
  };
  for (const Case c :
       {Case{0.0f, false}, Case{-0.0f, false}, Case{kNaN, false}, Case{kInfinity, false},
        Case{1e-10f, false}, Case{1e-8f, true}, Case{-2.0f, true}}) {
    ws.normalizeLevel = c.level;
    EXPECT_EQ(normalizationLevelUsable(ws), c.usable) << c.level;
  }
}

// A stacked File 1 is divided as the spectrum it is: its displayed fluxes and level less the raise.
TEST_F(Normalization, StackingRaiseIsTakenOffTheLevelAndPutBack) {
  setSlot0({0.0f, 2.0f}, 0.5);  // displayed at 0.5 and 2.5
  ws.normalizeLevel = 0.5f;     // point 0's displayed flux: its own level 0
  EXPECT_FALSE(normalizationLevelUsable(ws));
  // Less the raise the level is 1, so the own fluxes 0 and 2 stay as they are and display at 0.5
  // and 2.5 again.
  ws.normalizeLevel = 1.5f;
  ASSERT_TRUE(normalizationLevelUsable(ws));
  divideByNormalizationLevel(ws);
  EXPECT_EQ(ws.slots[0].plotPoints[0].flux, 0.5f);
  EXPECT_EQ(ws.slots[0].plotPoints[1].flux, 2.5f);
  EXPECT_EQ(ws.slots[0].ownPoints[1].flux, 2.0f);
}

}  // namespace
