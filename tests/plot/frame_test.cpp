// The frame of every paint: readout, axes, x and y ticks with their labels and fonts.
#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

#include "plot_fixture.h"

namespace {

using Frame = PlotTest;

// Collects labels by the angle of their font, in tenths of a degree: 900 for the turned x labels
// and 0 for the upright y labels. Text drawn in the default font has no FontState and is left out,
// so the readout never counts as a label.
std::vector<std::string> textsInFont(const DisplayList& list, int escapement) {
  std::vector<std::string> result;
  for (const DrawCommand* t : texts(list)) {
    const FontState* font = list.fontOf(*t);
    if (font && font->escapement == escapement) result.push_back(t->text);
  }
  return result;
}

TEST_F(Frame, StartViewAt1000x800) {
  createPlot(1000, 800);
  const DisplayList& list = paint();
  EXPECT_EQ(thePlotState.plotWidth, 1000);
  EXPECT_EQ(thePlotState.plotHeight, 800);

  const std::vector<Segment> lines = segments(list);
  // The frame keeps a twentieth of the width free on each side, 50 and 950 of 1000. The x axis
  // lies on row 700 and the y axis reaches up to row 100, which leaves 600 rows, three quarters of
  // the height.
  EXPECT_NE(std::find(lines.begin(), lines.end(), Segment{50, 700, 950, 700}), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), Segment{50, 700, 50, 100}), lines.end());
  EXPECT_TRUE(commandsOf(list, DrawOp::Rectangle).empty()) << "no background on a normal paint";

  // The readout in the surface's default font, before any font is selected.
  const int wl = indexOfText(list, "WL:    0.0");
  const int y = indexOfText(list, "Y:     0.000");
  ASSERT_GE(wl, 0);
  ASSERT_GE(y, 0);
  EXPECT_EQ(list.commands[wl].x1, 910);
  EXPECT_EQ(list.commands[wl].y1, 10);
  EXPECT_EQ(list.commands[y].x1, 910);
  EXPECT_EQ(list.commands[y].y1, 30);
  EXPECT_EQ(list.commands[wl].font, -1);
  EXPECT_EQ(list.commands[wl].bkMode, TRANSPARENT);

  // Nine turned labels centred on the major ticks, reading upward toward the axis.
  const std::vector<Segment> majors = majorXTicks(list, 800);
  // Both ends of the view carry a tick: 800 / 100 + 1 = 9 majors and 800 / 10 + 1 = 81 minors. The
  // minor count includes the places where a major tick stands.
  ASSERT_EQ(majors.size(), 9u);
  EXPECT_EQ(minorXTicks(list, 800).size(), 81u);
  std::vector<std::string> expected;
  for (int d = 3800; d <= 4600; d += 100) expected.push_back(std::to_string(d));
  EXPECT_EQ(textsInFont(list, 900), expected);
  for (size_t k = 0; k < majors.size(); ++k) {
    const int index = indexOfText(list, expected[k]);
    ASSERT_GE(index, 0);
    // The label is shifted by 8 pixels so that the turned text is centred on its tick; the y
    // labels below are raised by 8 for the same reason.
    EXPECT_EQ(list.commands[index].x1, majors[k].x1 - 8);
    EXPECT_EQ(list.commands[index].y1, 746);
    const FontState* font = list.fontOf(list.commands[index]);
    EXPECT_EQ(font->face, "Arial");
    EXPECT_EQ(font->height, 0);
    EXPECT_EQ(font->weight, FW_NORMAL);
  }
  EXPECT_EQ(majors[1].x1, 162);  // 50 + 112.5, truncated

  // Eleven upright y labels 0.0 .. 1.0, one tick every tenth.
  const std::vector<Segment> ys = yTicks(list, 1000);
  ASSERT_EQ(ys.size(), 11u);
  const std::vector<std::string> yLabels = {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5",
                                            "0.6", "0.7", "0.8", "0.9", "1.0"};
  EXPECT_EQ(textsInFont(list, 0), yLabels);
  // In double arithmetic 8 / 10 x 0.75 x 800 lies a hair above 480: the tick of 0.8 is row 219.
  const int rows[] = {700, 640, 580, 520, 460, 400, 340, 280, 219, 160, 100};
  for (int k = 0; k <= 10; ++k) {
    EXPECT_EQ(ys[k].y1, rows[k]);
    const int index = indexOfText(list, yLabels[k]);
    ASSERT_GE(index, 0);
    EXPECT_EQ(list.commands[index].x1, 20);
    EXPECT_EQ(list.commands[index].y1, ys[k].y1 - 8);
  }
}

// At this width the margin is 50.95 and the span 917.1 pixels. Fractions must survive until the
// final truncation: 4200 lies at 50.95 + 458.55 = 509.5, so on column 509, while starting from a
// margin already cut to 50 would give 508.
TEST_F(Frame, OddWidthPlacesTicksByTheExactMargin) {
  createPlot(1019, 800);
  theWorkspace.view = {3800, 800, 0, 10};
  const DisplayList& list = paint();
  const std::vector<Segment> majors = majorXTicks(list, 800);
  ASSERT_EQ(majors.size(), 9u);
  EXPECT_EQ(majors[0].x1, 50);   // 50.95
  EXPECT_EQ(majors[4].x1, 509);  // 4200
  EXPECT_EQ(majors[8].x1, 968);  // 968.05
  const std::vector<Segment> lines = segments(list);
  EXPECT_NE(std::find(lines.begin(), lines.end(), Segment{50, 700, 968, 700}), lines.end());
}

// A span of 100 or more has majors every 100 and minors every 10; a shorter one has them every 10
// and every 1. Span 99 therefore shows more ticks than span 100: 99 / 10 + 1 = 10 majors, the last
// at 3890. Ticks count from the origin and not from round numbers, so 3805 is followed by 3905.
TEST_F(Frame, XTickStepsFollowTheSpan) {
  struct Case {
    int xOrigin, xSpan;
    size_t majors, minors;
    const char* firstLabel;
    const char* lastLabel;
  };
  const Case cases[] = {
      {3800, 800, 9, 81, "3800", "4600"},  {3800, 100, 2, 11, "3800", "3900"},
      {3800, 99, 10, 100, "3800", "3890"}, {3805, 100, 2, 11, "3805", "3905"},
      {3800, 10, 2, 11, "3800", "3810"},
  };
  createPlot(1000, 800);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "xOrigin " << c.xOrigin << " xSpan " << c.xSpan);
    theWorkspace.view = {c.xOrigin, c.xSpan, 0, 10};
    const DisplayList& list = paint();
    EXPECT_EQ(majorXTicks(list, 800).size(), c.majors);
    EXPECT_EQ(minorXTicks(list, 800).size(), c.minors);
    const std::vector<std::string> labels = textsInFont(list, 900);
    ASSERT_EQ(labels.size(), c.majors);
    EXPECT_EQ(labels.front(), c.firstLabel);
    EXPECT_EQ(labels.back(), c.lastLabel);
  }
}

// The step depends on the top of the view in tenths: 1 up to 20, 10 up to 1000, 100 up to 10000
// and 10000 beyond. The cases sit on both sides of each limit, for example 1000 / 10 + 1 = 101
// ticks but 1001 / 100 + 1 = 11. Labels appear just with the step of 1.
TEST_F(Frame, YTickStepsFollowTheTopOfTheView) {
  struct Case {
    int top;  // tenths; yOrigin 0
    size_t ticks;
    bool labelled;
  };
  const Case cases[] = {{20, 21, true},    {21, 3, false},      {1000, 101, false},
                        {1001, 11, false}, {10000, 101, false}, {10001, 2, false}};
  createPlot(1000, 800);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "T = " << c.top);
    theWorkspace.view = {3800, 800, 0, c.top};
    const DisplayList& list = paint();
    EXPECT_EQ(yTicks(list, 1000).size(), c.ticks);
    EXPECT_EQ(textsInFont(list, 0).size(), c.labelled ? c.ticks : 0u);
  }
}

TEST_F(Frame, NegativeOriginGivesNegativeLabels) {
  createPlot(1000, 800);
  // Origin and span are in tenths, so this view runs from -0.5 to 0.5. The middle label must read
  // "0.0", without a minus sign.
  theWorkspace.view = {3800, 800, -5, 10};
  const std::vector<std::string> labels = textsInFont(paint(), 0);
  EXPECT_EQ(labels, (std::vector<std::string>{"-0.5", "-0.4", "-0.3", "-0.2", "-0.1", "0.0", "0.1",
                                              "0.2", "0.3", "0.4", "0.5"}));
}

// Far below 0 each label still reads its own tenth; a view deeper than the frame has rows for
// its labelled ticks keeps the ticks and shows no label.
TEST_F(Frame, DeepViewsGiveExactLabelsOrNone) {
  createPlot(1000, 800);
  // At this size single precision moves in steps of 0.5 and would make the three labels read the
  // same.
  theWorkspace.view = {3800, 800, -50000000, 2};
  EXPECT_EQ(textsInFont(paint(), 0),
            (std::vector<std::string>{"-5000000.0", "-4999999.9", "-4999999.8"}));
  // The top is origin + span = 10, which fits an int and selects the step of 1. That means over
  // two thousand million ticks, so most share a row and none can be labelled.
  theWorkspace.view = {3800, 800, 10 - std::numeric_limits<int>::max(),
                       std::numeric_limits<int>::max()};
  const DisplayList& deep = paint();
  EXPECT_TRUE(textsInFont(deep, 0).empty());
  EXPECT_GT(yTicks(deep, 1000).size(), 1u);
  theWorkspace.view = {3800, 800, -579, 599};  // 600 ticks on 600 rows: each its own
  EXPECT_EQ(textsInFont(paint(), 0).size(), 600u);
  // The top is still 20, so the step has not changed. It is the 601st tick, one more than the rows
  // allowed for labels, that removes them all.
  theWorkspace.view = {3800, 800, -580, 600};
  EXPECT_TRUE(textsInFont(paint(), 0).empty());
}

TEST_F(Frame, NoSlotLoadedDrawsTheAxesWithoutXTicks) {
  // The reset view of an empty workspace.
  createPlot(1000, 800);
  // The negative span ends the view at 200, before its origin, so there is no x tick to place. The
  // y axis still works, since its span of 10 is positive.
  theWorkspace.view = {50000, -49800, 1000000, 10};
  const DisplayList& list = paint();
  const std::vector<Segment> lines = segments(list);
  EXPECT_NE(std::find(lines.begin(), lines.end(), Segment{50, 700, 950, 700}), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), Segment{50, 700, 50, 100}), lines.end());
  EXPECT_TRUE(majorXTicks(list, 800).empty());
  EXPECT_TRUE(minorXTicks(list, 800).empty());
  EXPECT_TRUE(textsInFont(list, 900).empty());
  // T = 1000010 > 10000: step 10000, one unlabelled tick at the origin.
  EXPECT_EQ(yTicks(list, 1000).size(), 1u);
  EXPECT_TRUE(textsInFont(list, 0).empty());
}

// A position is found by dividing by the span, so a zero span leaves no place for what depends on
// it. Everything that could be drawn is switched on first; then each span is set to zero in turn
// while the other axis must keep its ticks.
TEST_F(Frame, ZeroSpanDrawsTheAxesButNothingPlacedByThatSpan) {
  createPlot(1000, 800);
  loadSlot(0, {{3900, 0.5f}, {4000, 0.6f}, {4100, 0.7f}}, "a.dat");
  theWorkspace.legendOn = 1;
  theWorkspace.stackOffset = 0.1f;
  theWorkspace.rectifyMode = 1;
  theWorkspace.continuum.count = 1;
  theWorkspace.continuum.wavelength[0] = 4000;
  theWorkspace.continuum.flux[0] = 0.5f;
  theWorkspace.normalizeMode = 1;

  theWorkspace.view = {3800, 0, 0, 10};
  // A pointer, because the second half of the test points it at another paint.
  const DisplayList* list = &paint();
  EXPECT_TRUE(majorXTicks(*list, 800).empty());
  EXPECT_EQ(yTicks(*list, 1000).size(), 11u);
  EXPECT_EQ(countInPen(*list, RGB(255, 0, 0)), 0) << "no curve";
  EXPECT_EQ(countInPen(*list, RGB(128, 0, 0)), 0) << "no continuum or marker";

  // Now the flux axis has no extent: the nine x majors stay, while the y ticks and the curve go.
  theWorkspace.view = {3800, 800, 0, 0};
  list = &paint();
  EXPECT_EQ(majorXTicks(*list, 800).size(), 9u);
  EXPECT_TRUE(yTicks(*list, 1000).empty());
  EXPECT_EQ(countInPen(*list, RGB(255, 0, 0)), 0);
  EXPECT_EQ(indexOfText(*list, "a"), -1) << "no label beside a curve that has no place";
}

TEST_F(Frame, HugeSpanRecordsOneTickPerColumnAtMost) {
  // Wavelengths in the wrong unit give a view millions of ticks wide; ticks on one pixel are
  // recorded once, so the paint stays small and draws the same pixels.
  createPlot(1000, 800);
  theWorkspace.view = {0, 2000000000, 0, 10};
  const DisplayList& list = paint();
  // Ten units per minor tick would make 200000001 ticks, but columns 50 to 950 are just 901. The
  // lower bound allows for one column that rounding may pass over.
  EXPECT_LE(minorXTicks(list, 800).size(), 901u);
  EXPECT_GE(minorXTicks(list, 800).size(), 900u);
  EXPECT_LT(list.commands.size(), 10000u);
}

// Every tick that lands on a new pixel, in order, as walking all of them one by one finds them:
// the reference for the paint's search over views of any size.
std::vector<int> ticksWalkedOneByOne(long long origin, long long span, long long step,
                                     const std::function<int(long long)>& pixelOf) {
  std::vector<int> pixels;
  // The sums are done in long long, so stepping past the end of a view near the int limits cannot
  // overflow.
  for (long long d = origin; d <= origin + span; d += step) {
    const int pixel = pixelOf(d);
    // Comparing with the last pixel is enough, because the pixel moves in one direction as d grows
    // and never comes back to an earlier one.
    if (pixels.empty() || pixel != pixels.back()) pixels.push_back(pixel);
  }
  return pixels;
}

TEST_F(Frame, TicksOnNewPixelsAreTheOnesAWalkOverEveryTickFinds) {
  // The views mix sparse ticks with crowded ones: 3000000 / 10 + 1 = 300001 minors share at most
  // 901 columns. Their tops of 10, 20, 1000, 9999 and 1 also bring in three of the y steps.
  const ViewWindow views[] = {{3800, 800, 0, 10},   {3805, 99, -5, 25},      {0, 3000000, 0, 20},
                              {-7, 123457, 3, 997}, {4000, 250000, 0, 9999}, {10, 7, 0, 1}};
  // At height 37 even modest views have more ticks than rows, so skipping repeated pixels is
  // tested on the y axis too.
  for (const int height : {800, 37}) {
    createPlot(height + 200, height);
    for (const ViewWindow& view : views) {
      theWorkspace.view = view;
      const DisplayList& list = paint();
      const int width = height + 200;
      const auto column = [&](long long d) { return wavelengthToX(view, width, d); };
      const auto row = [&](long long d) { return tenthsToY(view, height, d); };
      const bool wide = view.xSpan >= 100;
      const long long top = static_cast<long long>(view.yOrigin) + view.ySpan;
      // Repeats the paint's choice of step, so the walk visits the same ticks. A change to the
      // step limits has to be made here as well.
      const long long yStep = top <= 20 ? 1 : top <= 1000 ? 10 : top <= 10000 ? 100 : 10000;
      std::vector<int> minor;
      for (const Segment& tick : minorXTicks(list, height)) minor.push_back(tick.x1);
      std::vector<int> ys;
      for (const Segment& tick : yTicks(list, width)) ys.push_back(tick.y1);
      // The whole lists are compared, so a missing, repeated or misplaced tick fails, not just a
      // wrong count.
      EXPECT_EQ(minor, ticksWalkedOneByOne(view.xOrigin, view.xSpan, wide ? 10 : 1, column))
          << view.xOrigin << "/" << view.xSpan << " at H " << height;
      EXPECT_EQ(ys, ticksWalkedOneByOne(view.yOrigin, view.ySpan, yStep, row))
          << view.yOrigin << "/" << view.ySpan << " at H " << height;
    }
  }
}

TEST_F(Frame, FluxesAtTheEndsOfTheIntRangeGiveAFewTicksNotBillions) {
  createPlot(1000, 800);
  // The sum of these two is -1, so the top lies below 20 and the step is 1, which gives 2147483648
  // ticks. Recording one per row keeps them within rows 100 to 700, which are 601.
  theWorkspace.view = {3900, 500, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
  const DisplayList& list = paint();
  EXPECT_LE(yTicks(list, 1000).size(), 601u);
}

}  // namespace
