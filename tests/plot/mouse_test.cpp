// Pointer input in a 1000 x 800 plot showing 3800 .. 4600 angstrom and flux 0 .. 1: readout,
// zoom band and clamping, hit tests, continuum edits and the normalisation pick, through the
// plot window procedure as the platform delivers the mouse.
#include <gtest/gtest.h>

#include "plot/continuum_edit.h"
#include "plot/hit_test.h"
#include "plot/mouse_zoom.h"
#include "plot/plot_mouse.h"
#include "tests/plot/plot_fixture.h"

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 800;
constexpr ViewWindow kStartView{3800, 800, 0, 10};

class PlotMouse : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    createPlot(kWidth, kHeight);
    paint();  // W and H of the last paint
  }
  void move(int x, int y) { platform_testing::mouseMove(plot_, x, y); }
  void leftDown(int x, int y) { platform_testing::mouseLeftDown(plot_, x, y); }
  void rightDown(int x, int y) { platform_testing::mouseRightDown(plot_, x, y); }

  Workspace& ws = theWorkspace;
  PlotState& state = thePlotState;
};

bool sameView(const ViewWindow& a, const ViewWindow& b) {
  return a.xOrigin == b.xOrigin && a.xSpan == b.xSpan && a.yOrigin == b.yOrigin &&
         a.ySpan == b.ySpan;
}

TEST_F(PlotMouse, ReadoutFollowsThePointer) {
  struct Case {
    int x, y;
    float wavelength, flux;
    const char* wavelengthText;
    const char* fluxText;
  };
  for (const Case c : {Case{500, 400, 4200, 0.5f, "WL: 4200.0", "Y:     0.500"},
                       Case{50, 700, 3800, 0, "WL: 3800.0", "Y:     0.000"},
                       Case{950, 100, 4600, 1, "WL: 4600.0", "Y:     1.000"}}) {
    move(c.x, c.y);
    EXPECT_FLOAT_EQ(state.readoutWavelength, c.wavelength);
    EXPECT_NEAR(state.readoutFlux, c.flux, 1e-6);
    EXPECT_EQ(state.bandCorner.x, c.x);
    EXPECT_EQ(state.bandCorner.y, c.y);
    const DisplayList& list = paint();
    EXPECT_GE(indexOfText(list, c.wavelengthText), 0) << c.x;
    EXPECT_GE(indexOfText(list, c.fluxText), 0) << c.x;
  }
  const RECT readout = readoutRect(kWidth);
  EXPECT_EQ(readout.left, 905);
  EXPECT_EQ(readout.top, 0);
  EXPECT_EQ(readout.right, 1000);
  EXPECT_EQ(readout.bottom, 45);
}

TEST_F(PlotMouse, BandsGiveTheirViews) {
  struct Case {
    POINT first, second;
    ViewWindow view;
  };
  const Case cases[] = {
      {{163, 400}, {500, 250}, {3900, 290, 5, 3}},
      {{500, 250}, {163, 400}, {3900, 290, 5, 3}},
      {{50, 700}, {950, 100}, {3800, 800, 0, 11}},
      {{500, 400}, {510, 300}, kStartView},  // 8.9 angstrom: too narrow, the view stays
      {{500, 400}, {500, 400}, kStartView},
  };
  for (const Case& c : cases) {
    const ViewWindow view = viewFromBand(kStartView, c.first, c.second, kWidth, kHeight);
    EXPECT_TRUE(sameView(view, c.view))
        << c.first.x << "," << c.first.y << " -> " << view.xOrigin << " " << view.xSpan << " "
        << view.yOrigin << " " << view.ySpan;
  }
  // Before any paint there is no data area to measure the band in.
  EXPECT_TRUE(sameView(viewFromBand(kStartView, {1, 1}, {5, 5}, 0, 0), kStartView));
}

TEST_F(PlotMouse, CornersAreClampedIntoTheDataArea) {
  struct Case {
    POINT in, out;
  };
  for (const Case c :
       {Case{{30, 400}, {50, 400}}, Case{{1200, 400}, {950, 400}}, Case{{500, -40}, {500, 100}},
        Case{{500, 900}, {500, 700}}, Case{{-5, -5}, {50, 100}}}) {
    const POINT p = clampToDataArea(c.in, kWidth, kHeight);
    EXPECT_EQ(p.x, c.out.x) << c.in.x << "," << c.in.y;
    EXPECT_EQ(p.y, c.out.y) << c.in.x << "," << c.in.y;
  }
}

TEST_F(PlotMouse, ZoomDraggedThroughTheWindow) {
  armMouseZoom(ws, plot_);
  EXPECT_EQ(ws.mouseScaleState, 1);
  EXPECT_EQ(GetCapture(), plot_);
  leftDown(30, 400);  // anchored at the left edge of the data area
  EXPECT_EQ(ws.mouseScaleState, 2);
  EXPECT_EQ(platform_testing::currentCursor(), IDC_CROSS);
  EXPECT_EQ(state.bandAnchor.x, 50);
  move(500, 250);
  const float readout = state.readoutWavelength;
  move(520, 250);
  EXPECT_EQ(state.readoutWavelength, readout);  // the readout rests during a drag
  EXPECT_EQ(state.bandCorner.x, 520);
  const auto rectangles = commandsOf(paint(), DrawOp::Rectangle);
  ASSERT_FALSE(rectangles.empty());
  const DrawCommand& band = *rectangles.back();
  EXPECT_EQ(band.x1, 50);
  EXPECT_EQ(band.y1, 400);
  EXPECT_EQ(band.x2, 520);
  EXPECT_EQ(band.y2, 250);
  leftDown(700, 700);  // where the ending press lies is not read
  EXPECT_EQ(ws.mouseScaleState, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(platform_testing::currentCursor(), IDC_ARROW);
  EXPECT_TRUE(sameView(ws.view, (ViewWindow{3800, 410, 5, 3})));
  EXPECT_TRUE(commandsOf(paint(), DrawOp::Rectangle).empty());
}

TEST_F(PlotMouse, TwoPressesWithoutAMoveKeepTheView) {
  move(400, 300);
  armMouseZoom(ws, plot_);
  leftDown(400, 300);
  leftDown(400, 300);
  EXPECT_EQ(ws.mouseScaleState, 0);
  EXPECT_TRUE(sameView(ws.view, kStartView));
}

TEST_F(PlotMouse, HitTestIsStrictlyWithinFivePixels) {
  // The point (4200, 0.5) maps to (500, 400).
  struct Case {
    POINT click;
    bool hit;
  };
  for (const Case c : {Case{{500, 400}, true}, Case{{497, 396}, false}, Case{{496, 398}, true},
                       Case{{505, 400}, false}, Case{{504, 400}, true}, Case{{500, 395}, false}}) {
    EXPECT_EQ(hitsPoint(kStartView, kWidth, kHeight, 4200, 0.5, c.click), c.hit)
        << c.click.x << "," << c.click.y;
  }
  // Points far beyond the plot map to the ends of the int range and are never hit.
  EXPECT_FALSE(hitsPoint(kStartView, kWidth, kHeight, 1e30, -1e30, {0, 0}));
}

TEST_F(PlotMouse, ContinuumInsertionOrder) {
  ContinuumPoints continuum{};
  for (float wavelength : {4000.0f, 4100.0f, 4100.0f, 3900.0f, 4200.0f}) {
    EXPECT_TRUE(insertContinuumPoint(continuum, wavelength, wavelength / 4000, wavelength));
  }
  // The second 4100 goes after the first.
  ASSERT_EQ(continuum.count, 5);
  const float expected[] = {3900, 4000, 4100, 4100, 4200};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(continuum.wavelength[i], expected[i]) << i;
  continuum.flux[2] = 7;
  insertContinuumPoint(continuum, 4100, 9, 8);
  EXPECT_EQ(continuum.flux[2], 7);
  EXPECT_EQ(continuum.flux[4], 9);
  // The own fluxes move with their points.
  const float own[] = {3900, 4000, 4100, 4100, 8, 4200};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(continuum.ownFlux[i], own[i]) << i;
  removeContinuumPoint(continuum, 1);
  EXPECT_EQ(continuum.ownFlux[1], 4100);
  EXPECT_EQ(continuum.ownFlux[3], 8);
  continuum.count = kMaxContinuumPoints;
  EXPECT_FALSE(insertContinuumPoint(continuum, 4000, 1, 1));
  EXPECT_EQ(continuum.count, kMaxContinuumPoints);
}

TEST_F(PlotMouse, ClicksAddAndRemoveContinuumPoints) {
  ws.rectifyMode = 1;
  ws.slots[0].stackRaise = 0.25;  // a click is at a displayed flux: its own flux lies lower
  leftDown(500, 400);
  ASSERT_EQ(ws.continuum.count, 1);
  EXPECT_FLOAT_EQ(ws.continuum.wavelength[0], 4200);
  EXPECT_NEAR(ws.continuum.flux[0], 0.5, 1e-6);
  EXPECT_NEAR(ws.continuum.ownFlux[0], 0.25, 1e-6);
  leftDown(502, 401);
  ASSERT_EQ(ws.continuum.count, 2);
  // Both lie within 5 pixels of (501, 400): the one earlier in the list goes.
  const float second = ws.continuum.wavelength[1];
  rightDown(501, 400);
  ASSERT_EQ(ws.continuum.count, 1);
  EXPECT_EQ(ws.continuum.wavelength[0], second);
  platform_testing::runUntilIdle();
  const int paints = platform_testing::paintCount(plot_);
  rightDown(100, 100);  // nothing hit: nothing changes
  platform_testing::runUntilIdle();
  EXPECT_EQ(ws.continuum.count, 1);
  EXPECT_EQ(platform_testing::paintCount(plot_), paints);
}

TEST_F(PlotMouse, NormalisationPickTakesTheFirstHitNotTheNearest) {
  // (4200, 0.5) at (500, 400) and (4203, 0.5) at (503, 400).
  loadSlot(0, {{4100, 0.2f}, {4200, 0.5f}, {4203, 0.5f}});
  ws.normalizeMode = 1;
  ws.normalizeIndex = 0;
  ws.normalizeLevel = 0.2f;
  leftDown(503, 400);
  EXPECT_EQ(ws.normalizeIndex, 1);
  EXPECT_EQ(ws.normalizeLevel, 0.5f);
  EXPECT_EQ(state.bandAnchor.x, 503);
  leftDown(800, 150);  // no point there
  EXPECT_EQ(ws.normalizeIndex, 1);
}

int helpShown = 0;
void countHelp(HWND) {
  ++helpShown;
}

TEST_F(PlotMouse, PressesWithNothingPendingDoNothing) {
  setLineHelpProc(countHelp);
  helpShown = 0;
  platform_testing::runUntilIdle();
  const int paints = platform_testing::paintCount(plot_);
  leftDown(500, 400);
  rightDown(500, 400);
  platform_testing::runUntilIdle();
  EXPECT_EQ(platform_testing::paintCount(plot_), paints);
  EXPECT_EQ(helpShown, 0);
  ws.lineOverlayOn = 1;
  rightDown(500, 400);
  EXPECT_EQ(helpShown, 1);
  ws.rectifyMode = 1;  // a shown continuum takes the right press
  rightDown(500, 400);
  EXPECT_EQ(helpShown, 1);
  setLineHelpProc(nullptr);
}

}  // namespace
