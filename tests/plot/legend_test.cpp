// The legend: a box of entries when the spectra are not stacked, labels beside stacked curves.
#include "plot_fixture.h"

namespace {

using Legend = PlotTest;

const DrawCommand& textCommand(const DisplayList& list, const std::string& text) {
  const int index = indexOfText(list, text);
  EXPECT_GE(index, 0) << "no text \"" << text << "\"";
  return list.commands[index < 0 ? 0 : index];
}

TEST_F(Legend, BoxWithSlots0And2PutsTheFirstDrawnSlotInTheBottomRow) {
  createPlot(1000, 800);
  loadSlot(0, {{4000, 0.5f}}, "top.dat");
  loadSlot(2, {{4000, 0.4f}}, "bottom.dat");
  theWorkspace.legendOn = 1;
  theWorkspace.symbolsOn = 1;
  const DisplayList& list = paint();

  // Box 200 x 40 ending at 95 % of the width, 10 pixels above the axis.
  const std::vector<const DrawCommand*> rects = commandsOf(list, DrawOp::Rectangle);
  ASSERT_GE(rects.size(), 1u);
  const DrawCommand& box = *rects[0];
  EXPECT_EQ((std::vector<int>{box.x1, box.y1, box.x2, box.y2}),
            (std::vector<int>{750, 650, 950, 690}));
  EXPECT_EQ(box.pen.color, RGB(0, 0, 0));
  EXPECT_EQ(box.brush, BrushKind::Null);

  // Whole labels, extension included, in the frame's text colour.
  const DrawCommand& bottom = textCommand(list, "bottom.dat");
  const DrawCommand& top = textCommand(list, "top.dat");
  EXPECT_EQ(bottom.x1, 754);
  EXPECT_EQ(bottom.y1, 672);
  EXPECT_EQ(top.x1, 754);
  EXPECT_EQ(top.y1, 652);
  EXPECT_EQ(bottom.textColor, RGB(0, 0, 0));

  // Sample lines leftward over 32 pixels at the box's right, in the slot's pen.
  std::vector<Segment> green;
  for (const DrawCommand& c : list.commands) {
    if (c.op == DrawOp::LineTo && c.pen.color == RGB(0, 128, 0) && c.y1 == c.y2) {
      green.push_back({c.x1, c.y1, c.x2, c.y2});
    }
  }
  // The sample line's four segments; the diagonal crosses of its symbols are not horizontal.
  EXPECT_EQ(
      green,
      (std::vector<Segment>{
          {945, 680, 937, 680}, {937, 680, 929, 680}, {929, 680, 921, 680}, {921, 680, 913, 680}}));
  // Five squares on slot 0's sample line and one on its curve point.
  EXPECT_EQ(commandsOf(list, DrawOp::Rectangle).size(), 1u + 5u + 1u);
}

TEST_F(Legend, LabelsBesideStackedCurvesLoseTheirExtension) {
  createPlot(1000, 800);
  loadSlot(1, {{4000, 1.1f}}, "hd.12345.txt");
  loadSlot(3, {{4000, 1.0f}}, "standard.dat");
  theWorkspace.legendOn = 1;
  theWorkspace.stackOffset = 0.1f;
  rebuildPlotPoints(theWorkspace);  // the curves stacked by the offset, the names beside them
  const DisplayList& list = paint();
  EXPECT_TRUE(commandsOf(list, DrawOp::Rectangle).empty()) << "no box";
  // Slot 3 lies at the bottom of the stack: 18 pixels above the level 1.0 (row 100).
  const DrawCommand& slot3 = textCommand(list, "standard");
  EXPECT_EQ(slot3.x1, 850);
  EXPECT_EQ(slot3.y1, 82);
  // Slot 1, one offset higher: level 1.1 of the float offset is row 39.99..., truncated below.
  const DrawCommand& slot1 = textCommand(list, "hd.12345");
  EXPECT_EQ(slot1.x1, 850);
  EXPECT_EQ(slot1.y1, 21);
  EXPECT_EQ(slot1.textColor, RGB(0, 0, 0)) << "slot colours never reach text";
}

TEST_F(Legend, LabelWithoutDotIsShownWholeInEitherForm) {
  createPlot(1000, 800);
  loadSlot(0, {{4000, 0.5f}}, "vega");
  theWorkspace.legendOn = 1;
  EXPECT_GE(indexOfText(paint(), "vega"), 0);
  theWorkspace.stackOffset = 0.1f;
  EXPECT_GE(indexOfText(paint(), "vega"), 0);
  theWorkspace.legendOn = 0;
  EXPECT_EQ(indexOfText(paint(), "vega"), -1);
}

TEST_F(Legend, OffsetThresholdIsTheDouble009AgainstTheFloatOffset) {
  // 0.09 as a float lies just above the double 0.09: labels, no box.
  createPlot(1000, 800);
  loadSlot(0, {{4000, 0.5f}}, "a.dat");
  theWorkspace.legendOn = 1;
  theWorkspace.stackOffset = 0.09f;
  const DisplayList& list = paint();
  EXPECT_TRUE(commandsOf(list, DrawOp::Rectangle).empty());
  EXPECT_GE(indexOfText(list, "a"), 0);
}

}  // namespace
