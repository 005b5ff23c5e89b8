// Colours of the frame, the text and the five pens on a black screen and on other paints.
#include "plot_fixture.h"

namespace {

using Colours = PlotTest;

// Adds a full workspace to the fixture, and a way to find a line by its row. At height 800 with
// fluxes 0 to 1 in view, flux 0.5 lies on row 400 and flux 0.75 on row 700 - 0.75 x 600 = 250.
class ColourTable : public PlotTest {
 protected:
  // Loads every slot, each curve ending on its own column, and a level continuum at flux 0.75.
  void fill() {
    for (int s = 0; s < kSlotCount; ++s) {
      loadSlot(s, {{4000.0f + 50 * s, 0.5f}, {4100.0f + 50 * s, 0.5f}});
    }
    theWorkspace.rectifyMode = 1;
    theWorkspace.continuum.count = 2;
    theWorkspace.continuum.wavelength[0] = 4000;
    theWorkspace.continuum.flux[0] = 0.75f;
    theWorkspace.continuum.wavelength[1] = 4100;
    theWorkspace.continuum.flux[1] = 0.75f;
  }
  // The pen colour of the first line ending on row `y`.
  COLORREF colourOfLineAt(const DisplayList& list, int y) {
    for (const DrawCommand& c : list.commands) {
      // Both ends must lie on the row, which leaves out sloping lines. The ticks next to row 250
      // are on 280 and 219, so the continuum is not mistaken for one.
      if (c.op == DrawOp::LineTo && c.y2 == y && c.y1 == y) return c.pen.color;
    }
    // Returning 0 alone would not do: it is black, the very colour expected with both switches
    // off.
    ADD_FAILURE() << "no line on row " << y;
    return 0;
  }
};

TEST_F(ColourTable, PensByColourSwitchAndBlackScreen) {
  struct Case {
    int colorOn, whiteOnBlack;
    COLORREF slot[4];
    COLORREF marker;
  };
  constexpr COLORREF W = RGB(255, 255, 255), K = RGB(0, 0, 0);
  const Case cases[] = {
      {1, 1, {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 255, 0), RGB(128, 0, 128)}, RGB(192, 0, 0)},
      {1, 0, {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 128, 0), RGB(128, 0, 128)}, RGB(128, 0, 0)},
      {0, 1, {W, W, W, W}, W},
      {0, 0, {K, K, K, K}, K},
  };
  createPlot(1000, 800);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "colorOn " << c.colorOn << " whiteOnBlack " << c.whiteOnBlack);
    // Each case starts from a reset workspace, so no switch carries over from the case before.
    resetWorkspace(theWorkspace);
    fill();
    theWorkspace.colorOn = c.colorOn;
    theWorkspace.whiteOnBlack = c.whiteOnBlack;
    const DisplayList& list = paint();
    for (int s = 0; s < kSlotCount; ++s) {
      const int endColumn = curveWavelengthToX(theWorkspace.view, 1000, 4100.0 + 50 * s);
      bool found = false;
      for (const DrawCommand& d : list.commands) {
        // All four curves overlap on row 400, where the tick of 0.5 lies too. The end column tells
        // them apart: slot 0 ends at 4100, slot 1 at 4150.
        if (d.op == DrawOp::LineTo && d.y2 == 400 && d.x2 == endColumn) {
          EXPECT_EQ(d.pen.color, c.slot[s]) << "slot " << s;
          found = true;
        }
      }
      // Without this a curve that was never drawn would pass, as the loop would compare nothing.
      EXPECT_TRUE(found) << "slot " << s;
    }
    EXPECT_EQ(colourOfLineAt(list, 250), c.marker);  // the continuum at flux 0.75
  }
}

TEST_F(Colours, WhiteOnBlackWithColourOffIsWhiteThroughout) {
  createPlot(1000, 800);
  loadSlot(0, {{4000, 0.5f}, {4100, 0.5f}}, "a.dat");
  theWorkspace.whiteOnBlack = 1;
  theWorkspace.colorOn = 0;
  theWorkspace.legendOn = 1;
  // State 2 makes the paint draw the zoom band, so together with the legend the check covers boxes
  // as well as lines and text.
  theWorkspace.mouseScaleState = 2;
  thePlotState.bandAnchor = {100, 100};
  thePlotState.bandCorner = {200, 200};
  const DisplayList& list = paint();

  // The first command fills the client area black with the default black pen.
  ASSERT_FALSE(list.commands.empty());
  const DrawCommand& background = list.commands.front();
  EXPECT_EQ(background.op, DrawOp::Rectangle);
  EXPECT_EQ((std::vector<int>{background.x1, background.y1, background.x2, background.y2}),
            (std::vector<int>{0, 0, 1000, 800}));
  EXPECT_EQ(background.brush, BrushKind::Black);
  EXPECT_EQ(background.pen.color, RGB(0, 0, 0));

  // Starts after the background, which is the one black command allowed. Moves leave no ink and
  // are skipped, and text is judged by its text colour because the pen does not draw it.
  for (size_t i = 1; i < list.commands.size(); ++i) {
    const DrawCommand& c = list.commands[i];
    if (c.op == DrawOp::MoveTo) continue;
    if (c.op == DrawOp::Text) {
      EXPECT_EQ(c.textColor, RGB(255, 255, 255)) << "text " << c.text;
    } else {
      EXPECT_EQ(c.pen.color, RGB(255, 255, 255)) << "command " << i;
      EXPECT_EQ(c.brush, BrushKind::Null) << "command " << i;
    }
  }
  // The readout must be there, which shows that the loop above saw text.
  EXPECT_GE(indexOfText(list, "WL:    0.0"), 0);
}

}  // namespace
