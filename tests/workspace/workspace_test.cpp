#include "workspace/workspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace {

// Each test works on its own heap copy of the (large) record, set to its start values.
class WorkspaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ws_ = std::make_unique<Workspace>();
    resetWorkspace(*ws_);
  }

  // Loads a slot directly with the given source points.
  void load(int slot, const std::vector<SpectrumPoint>& points) {
    SpectrumSlot& s = ws_->slots[slot];
    s.loaded = 1;
    s.pointCount = static_cast<int>(points.size());
    for (size_t j = 0; j < points.size(); ++j) s.sourcePoints[j] = points[j];
  }

  std::unique_ptr<Workspace> ws_;
};

TEST_F(WorkspaceTest, StartValues) {
  const Workspace& ws = *ws_;
  EXPECT_EQ(ws.view.xOrigin, 3800);
  EXPECT_EQ(ws.view.xSpan, 800);
  EXPECT_EQ(ws.view.yOrigin, 0);
  EXPECT_EQ(ws.view.ySpan, 10);
  EXPECT_EQ(ws.bounds.xMin, 3800.0f);
  EXPECT_EQ(ws.bounds.xMax, 4600.0f);
  EXPECT_EQ(ws.bounds.yMin, 0.0f);
  EXPECT_EQ(ws.bounds.yMax, 1.0f);
  EXPECT_EQ(ws.smoothWidth, 2);
  EXPECT_EQ(ws.colorOn, 1);
  EXPECT_EQ(ws.selectedClass, 0);
  EXPECT_EQ(ws.loadedCount, 0);
  EXPECT_EQ(ws.stackOffset, 0.0f);
  for (const SpectrumSlot& slot : ws.slots) {
    EXPECT_EQ(slot.loaded, 0);
    EXPECT_EQ(slot.pointCount, 0);
    EXPECT_EQ(slot.label[0], '\0');
  }
  EXPECT_EQ(ws.dataPath[0], '\0');
}

TEST_F(WorkspaceTest, NoSlotLoadedGivesTheEmptyBoundsAndResetView) {
  rebuildPlotPoints(*ws_);
  EXPECT_EQ(ws_->loadedCount, 0);
  EXPECT_EQ(ws_->bounds.xMin, 50000.0f);
  EXPECT_EQ(ws_->bounds.xMax, -1.0f);
  EXPECT_EQ(ws_->bounds.yMin, 100000.0f);
  EXPECT_EQ(ws_->bounds.yMax, -10000.0f);
  resetView(*ws_);
  EXPECT_EQ(ws_->view.xOrigin, 50000);
  EXPECT_EQ(ws_->view.xSpan, -49800);
  EXPECT_EQ(ws_->view.yOrigin, 1000000);
  EXPECT_EQ(ws_->view.ySpan, 10);
}

TEST_F(WorkspaceTest, StackingRaisesLowerNumberedSlotsAndRestoresEdits) {
  ws_->stackOffset = 0.5f;
  load(0, {{4000.0f, 1.0f}, {4100.0f, 0.25f}});
  load(2, {{3900.0f, 0.75f}, {4200.0f, 0.5f}});
  // An unloaded slot keeps whatever it displayed.
  ws_->slots[1].plotPoints[0] = {1.0f, 2.0f};
  // A nudge of slot 0 is lost by the rebuild.
  ws_->slots[0].plotPoints[0] = {4000.4f, 1.005f};
  rebuildPlotPoints(*ws_);

  EXPECT_EQ(ws_->loadedCount, 2);
  EXPECT_EQ(ws_->slots[2].plotPoints[0].flux, 0.75f);
  EXPECT_EQ(ws_->slots[2].plotPoints[1].flux, 0.5f);
  EXPECT_EQ(ws_->slots[0].plotPoints[0].wavelength, 4000.0f);
  EXPECT_EQ(ws_->slots[0].plotPoints[0].flux, 1.5f);
  EXPECT_EQ(ws_->slots[0].plotPoints[1].flux, 0.75f);
  EXPECT_EQ(ws_->slots[1].plotPoints[0].wavelength, 1.0f);
  EXPECT_EQ(ws_->slots[1].plotPoints[0].flux, 2.0f);
  EXPECT_EQ(ws_->bounds.xMin, 3900.0f);
  EXPECT_EQ(ws_->bounds.xMax, 4200.0f);
  EXPECT_EQ(ws_->bounds.yMin, 0.5f);
  EXPECT_EQ(ws_->bounds.yMax, 1.5f);
}

TEST_F(WorkspaceTest, AllFourLoadedStackFromSlotThreeUp) {
  ws_->stackOffset = 0.1f;
  for (int s = 0; s < kSlotCount; ++s) load(s, {{4000.0f, 1.0f}});
  rebuildPlotPoints(*ws_);
  EXPECT_EQ(ws_->loadedCount, 4);
  for (int s = 0; s < kSlotCount; ++s) {
    const double raise = (kSlotCount - 1 - s) * static_cast<double>(0.1f);
    EXPECT_EQ(ws_->slots[s].plotPoints[0].flux, static_cast<float>(1.0 + raise)) << "slot " << s;
  }
}

TEST_F(WorkspaceTest, LoadedSlotWithoutPointsLeavesWavelengthBoundsToTheOthers) {
  load(1, {{4010.0f, 0.5f}, {4500.0f, 0.6f}});
  load(3, {});
  rebuildPlotPoints(*ws_);
  EXPECT_EQ(ws_->loadedCount, 2);
  EXPECT_EQ(ws_->bounds.xMin, 4010.0f);
  EXPECT_EQ(ws_->bounds.xMax, 4500.0f);
}

TEST_F(WorkspaceTest, RecomputeBoundsReadsTheDisplayedPoints) {
  load(0, {{4000.0f, -3.0f}, {4100.0f, -2.0f}});
  rebuildPlotPoints(*ws_);
  ws_->slots[0].plotPoints[0].wavelength = 3950.0f;
  recomputeBounds(*ws_);
  EXPECT_EQ(ws_->bounds.xMin, 3950.0f);
  EXPECT_EQ(ws_->bounds.xMax, 4100.0f);
  EXPECT_EQ(ws_->bounds.yMin, -3.0f);
  EXPECT_EQ(ws_->bounds.yMax, -1.0f);  // the start value, since every flux lies below it
}

struct ViewCase {
  const char* what;
  DataBounds bounds;
  ViewWindow reset;
  ViewWindow fit;
};

// Bounds as float, as they are stored; the views as the two rules give them.
const ViewCase kViewCases[] = {
    {"worked example", {3811.2f, 4598.7f, 0.31f, 1.0f}, {3800, 900, 0, 10}, {3800, 900, 0, 10}},
    {"range 0.2 to 2.5", {3811.2f, 4598.7f, 0.2f, 2.5f}, {3800, 900, 0, 30}, {3800, 900, 0, 25}},
    {"large fluxes",
     {4000.0f, 4500.0f, 120.0f, 5400.0f},
     {4000, 700, 1200, 52900},
     {4000, 700, 1200, 52900}},
    {"negative part below",
     {4000.0f, 4500.0f, -0.35f, 0.8f},
     {4000, 700, 0, 10},
     {4000, 700, 0, 8}},
    {"yMax exactly 10", {4000.0f, 4500.0f, 0.0f, 10.0f}, {4000, 700, 0, 110}, {4000, 700, 0, 100}},
    {"yMax 1.2 as float", {4000.0f, 4500.0f, 0.0f, 1.2f}, {4000, 700, 0, 20}, {4000, 700, 0, 12}},
    // A smallest flux at or below -1: fitView's height counts from flux 0, so its window reaches
    // from the whole unit below the data to that top instead of standing the height on the
    // truncated origin (-3.0 to -2.5 here).
    {"negative origin truncates toward zero",
     {-250.0f, 100.0f, -3.7f, 0.5f},
     {-200, 500, -30, 50},
     {-200, 500, -40, 45}},
    {"flux -3 to 2", {4000.0f, 4500.0f, -3.0f, 2.0f}, {4000, 700, -30, 60}, {4000, 700, -30, 50}},
    {"normalised, one point at -1.5",
     {4000.0f, 4500.0f, -1.5f, 1.0f},
     {4000, 700, -10, 30},
     {4000, 700, -20, 30}},
    {"single point", {4000.5f, 4000.5f, 0.5f, 0.5f}, {4000, 200, 0, 10}, {4000, 200, 0, 5}},
    // Below: no height or width from the formula; fitView takes the sound one instead.
    {"yMax close to 0", {4000.0f, 4500.0f, 0.0f, 0.05f}, {4000, 700, 0, 10}, {4000, 700, 0, 10}},
    {"all fluxes negative",
     {4000.0f, 4500.0f, -5.0f, -1.0f},
     {4000, 700, -50, 50},
     {4000, 700, -50, 50}},
    {"descending over 800",
     {4600.0f, 3800.0f, 0.0f, 1.0f},
     {4600, -600, 0, 10},
     {4600, -600, 0, 10}},
    {"descending over 150", {4150.0f, 4000.0f, 0.0f, 1.0f}, {4000, 300, 0, 10}, {4000, 300, 0, 10}},
};

TEST_F(WorkspaceTest, ResetViewAndFitViewTable) {
  for (const ViewCase& c : kViewCases) {
    ws_->bounds = c.bounds;
    resetView(*ws_);
    const ViewWindow r = ws_->view;
    fitView(*ws_);
    const ViewWindow f = ws_->view;
    EXPECT_EQ(r.xOrigin, c.reset.xOrigin) << c.what;
    EXPECT_EQ(r.xSpan, c.reset.xSpan) << c.what;
    EXPECT_EQ(r.yOrigin, c.reset.yOrigin) << c.what;
    EXPECT_EQ(r.ySpan, c.reset.ySpan) << c.what;
    EXPECT_EQ(f.xOrigin, c.fit.xOrigin) << c.what;
    EXPECT_EQ(f.xSpan, c.fit.xSpan) << c.what;
    EXPECT_EQ(f.yOrigin, c.fit.yOrigin) << c.what;
    EXPECT_EQ(f.ySpan, c.fit.ySpan) << c.what;
  }
}

TEST_F(WorkspaceTest, FitViewNeverGivesAnEmptyHeight) {
  for (float yMax = -2.0f; yMax <= 0.2f; yMax += 0.01f) {
    ws_->bounds = {4000.0f, 4500.0f, std::min(yMax, 0.0f) - 0.5f, yMax};
    fitView(*ws_);
    EXPECT_GE(ws_->view.ySpan, 1) << "yMax " << yMax;
  }
}

// Wherever the smallest flux lies, the window fitted to data whose largest flux is at most 10
// reaches the top the height gives from flux 0, and from a smallest flux at or below -1 down it
// holds the data too.
TEST_F(WorkspaceTest, FitViewKeepsTheTopOfTheDataInView) {
  for (float yMin = -9.5f; yMin <= 0.95f; yMin += 0.25f) {
    for (float yMax = 0.1f; yMax <= 10.0f; yMax += 0.3f) {
      if (yMax <= yMin) continue;
      ws_->bounds = {4000.0f, 4500.0f, yMin, yMax};
      fitView(*ws_);
      const int top = ws_->view.yOrigin + ws_->view.ySpan;
      EXPECT_GE(top, static_cast<int>(yMax * 10.0)) << yMin << " to " << yMax;
      if (yMin <= -1.0f) {
        EXPECT_LE(ws_->view.yOrigin, yMin * 10.0) << yMin << " to " << yMax;
      }
    }
  }
}

// Fluxes beyond what whole tenths in an int hold: the window keeps the largest flux at its top
// and reaches down as far as the int range allows, from either rule.
TEST_F(WorkspaceTest, HugeValuesSaturateAndKeepTheLargestFluxInView) {
  const struct {
    const char* what;
    DataBounds bounds;
    int yOrigin;
    int ySpan;
  } cases[] = {
      {"both ends huge", {-3.0e38f, 3.0e38f, -1.0e30f, 1.0e30f}, 0, INT_MAX},
      {"a bad pixel below", {3800.0f, 3804.0f, -1.0e30f, 1.0f}, 10 - INT_MAX, INT_MAX},
      {"a bad pixel below negative data",
       {3800.0f, 3804.0f, -1.0e30f, -0.55f},
       INT_MIN,
       INT_MAX - 4},  // the top at -0.5
      {"a hot pixel above", {3800.0f, 3804.0f, 0.5f, 1.0e30f}, 0, INT_MAX},
  };
  for (const auto& c : cases) {
    for (void (*rule)(Workspace&) : {&resetView, &fitView}) {
      ws_->bounds = c.bounds;
      rule(*ws_);
      EXPECT_EQ(ws_->view.yOrigin, c.yOrigin) << c.what;
      EXPECT_EQ(ws_->view.ySpan, c.ySpan) << c.what;
      EXPECT_GT(ws_->view.xSpan, 0) << c.what;
    }
  }
}

}  // namespace
