// The zoom and shift commands on the visible window alone.
#include "app/view_navigation.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/app/view_window_io.h"

namespace {

// The values are xOrigin, xSpan, yOrigin and ySpan, so this window shows 3800 to 4600 across and 0
// to 10 upward.
constexpr ViewWindow kStartView = {3800, 800, 0, 10};

// One row of the table below: the command, called through a plain function pointer, changes the
// window in place, and all four values of the result are compared, so a row also proves what the
// command leaves alone.
struct StepCase {
  const char* what;
  void (*step)(ViewWindow&);
  ViewWindow before;
  ViewWindow after;
};

// GoogleTest finds this by argument lookup and uses it to print a parameter; without it a failing
// case would be shown as raw bytes.
void PrintTo(const StepCase& c, std::ostream* out) {
  *out << c.what << " from " << c.before;
}

class ViewStep : public testing::TestWithParam<StepCase> {};

TEST_P(ViewStep, GivesTheExpectedWindow) {
  ViewWindow view = GetParam().before;
  GetParam().step(view);
  EXPECT_EQ(view, GetParam().after) << GetParam().what;
}

// Rows come in pairs around the thresholds, which differ between the axes: a wavelength span of
// exactly 100 still takes the small move (5, against 50 at 101), while a flux height of exactly
// 100 already takes the large one (10, against 1 at 99).
INSTANTIATE_TEST_SUITE_P(
    WorkedExamplesAndEdges, ViewStep,
    testing::Values(
        StepCase{"Zoom In from the start", zoomIn, kStartView, {3950, 600, 0, 10}},
        StepCase{"Zoom In at 4000/240", zoomIn, {4000, 240, 0, 10}, {4050, 190, 0, 10}},
        StepCase{"Zoom In of 50 gives 40", zoomIn, {4000, 50, 0, 10}, {4010, 40, 0, 10}},
        StepCase{"Zoom Out from the start", zoomOut, kStartView, {3600, 1200, 0, 10}},
        StepCase{"Zoom Out keeps the origin at 0", zoomOut, {100, 800, 0, 10}, {0, 1200, 0, 10}},
        StepCase{"Zoom Out of a small span rounds to 10",
                 zoomOut,
                 {4013, 100, 0, 10},
                 {3980, 150, 0, 10}},
        StepCase{
            "=> at span 100 moves 5", shiftWavelengthUp, {4000, 100, 0, 10}, {4005, 100, 0, 10}},
        StepCase{
            "=> at span 101 moves 50", shiftWavelengthUp, {4000, 101, 0, 10}, {4050, 101, 0, 10}},
        StepCase{"=> of the empty view moves 5",
                 shiftWavelengthUp,
                 {50000, -49800, 0, 10},
                 {50005, -49800, 0, 10}},
        StepCase{
            "<= at span 100 moves 5", shiftWavelengthDown, {4000, 100, 0, 10}, {3995, 100, 0, 10}},
        StepCase{
            "<= at origin 30 stops at 0", shiftWavelengthDown, {30, 800, 0, 10}, {0, 800, 0, 10}},
        StepCase{"Up at height 99 moves 1", shiftFluxUp, {3800, 800, 5, 99}, {3800, 800, 6, 99}},
        StepCase{
            "Up at height 100 moves 10", shiftFluxUp, {3800, 800, 5, 100}, {3800, 800, 15, 100}},
        StepCase{"Up keeps a negative bottom negative",
                 shiftFluxUp,
                 {3800, 800, -30, 10},
                 {3800, 800, -29, 10}},
        StepCase{"Down at height 100 moves 10",
                 shiftFluxDown,
                 {3800, 800, 25, 100},
                 {3800, 800, 15, 100}},
        StepCase{"Down sets a negative bottom to 0",
                 shiftFluxDown,
                 {3800, 800, -30, 10},
                 {3800, 800, 0, 10}},
        StepCase{"Down stops at 0", shiftFluxDown, {3800, 800, 5, 100}, {3800, 800, 0, 100}},
        StepCase{"Y Zoom In from the start", yZoomIn, kStartView, {3800, 800, 1, 7}},
        StepCase{"Y Zoom In keeps a negative bottom",
                 yZoomIn,
                 {3800, 800, -30, 10},
                 {3800, 800, -29, 7}},
        StepCase{"Y Zoom Out from the start", yZoomOut, kStartView, {3800, 800, 0, 15}},
        StepCase{"Y Zoom Out widens a height of 1", yZoomOut, {3800, 800, 4, 1}, {3800, 800, 4, 2}},
        StepCase{"Y Zoom Out mends a height of 0", yZoomOut, {3800, 800, 4, 0}, {3800, 800, 4, 1}}),
    [](const testing::TestParamInfo<StepCase>& info) {
      // Test names must be unique and made of letters, digits and underscores. The index keeps
      // them unique: "=> at span 100 moves 5" and "<= at span 100 moves 5" become the same text
      // once their signs are replaced.
      std::string name = std::to_string(info.index) + "_" + info.param.what;
      for (char& c : name) {
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST(ZoomIn, RepeatedFromTheStartSettlesAtForty) {
  ViewWindow view = kStartView;
  std::vector<int> spans;
  // The twelfth press reaches 40; the two after it show that the span stays there. Three quarters
  // of 40 is 30, and the 10 added after rounding gives 40 again.
  for (int press = 0; press < 14; ++press) {
    zoomIn(view);
    spans.push_back(view.xSpan);
  }
  EXPECT_EQ(spans,
            (std::vector<int>{600, 450, 300, 200, 160, 130, 100, 80, 70, 60, 50, 40, 40, 40}));
  EXPECT_EQ(view.xOrigin, 4300);
}

TEST(ZoomIn, NeverGivesASpanBelowTenFromAPositiveSpan) {
  for (int span = 1; span <= 3000; ++span) {
    ViewWindow view = {4000, span, 0, 10};
    zoomIn(view);
    ASSERT_GE(view.xSpan, 10) << "from " << span;
    // These spans are fixed points of the zoom: 20 gives 15, cut to 10, plus 10 is 20 again. Spans
    // under 10 have to widen to meet the check above.
    if (span >= 10 && span <= 40 && span % 10 == 0) {
      EXPECT_EQ(view.xSpan, span);
    }
  }
}

// The empty view (no slot loaded) has a negative span; the formula, meant for positive spans,
// would reach 0 after a dozen presses (-20 gives -15, rounded to -10, plus 10).
TEST(ZoomIn, NeverGivesASpanOfZero) {
  for (int span = -1000; span <= 1000; ++span) {
    ViewWindow view = {4000, span, 0, 10};
    zoomIn(view);
    ASSERT_NE(view.xSpan, 0) << "from " << span;
  }
  // The empty view runs backwards, from 50000 to 200. Its span shrinks toward 0 with each press,
  // so many presses are needed to reach the critical value of -20.
  ViewWindow empty = {50000, -49800, 1000000, 10};
  for (int press = 0; press < 100; ++press) {
    zoomIn(empty);
    ASSERT_NE(empty.xSpan, 0) << "press " << press;
  }
  EXPECT_EQ(empty, (ViewWindow{6600, -20, 1000000, 10})) << "stays where a further press would "
                                                            "give 0";
}

TEST(YZoomIn, NarrowsToOneAndStaysThere) {
  ViewWindow view = kStartView;
  std::vector<int> spans;
  for (int press = 0; press < 7; ++press) {
    yZoomIn(view);
    spans.push_back(view.ySpan);
  }
  EXPECT_EQ(spans, (std::vector<int>{7, 5, 3, 2, 1, 1, 1}));
  // One term per press that narrows the height: only the first, at a height of 10, raises the
  // bottom, by 1.
  EXPECT_EQ(view.yOrigin, 1 + 0 + 0 + 0 + 0);
  // The smallest height must not be a trap: 1.5 times 1 is cut back to 1 in integers, so the zoom
  // out has to add at least 1 by itself.
  yZoomOut(view);
  EXPECT_EQ(view.ySpan, 2);
}

TEST(YZoomOut, AlwaysWidensAHeightOfZeroOrMore) {
  for (int span = 0; span <= 2000; ++span) {
    ViewWindow view = {3800, 800, 500, span};
    yZoomOut(view);
    // The comparison is strict because integer rounding would otherwise leave heights of 0 and 1
    // unchanged.
    ASSERT_GT(view.ySpan, span) << "from " << span;
  }
}

// Held down, the zooms out would grow the spans past the integer range within a few dozen
// presses; they stop below kMaxViewSpan instead.
TEST(ZoomOut, HeldDownStopsBeforeTheIntegerLimit) {
  ViewWindow view = kStartView;
  for (int press = 0; press < 200; ++press) {
    zoomOut(view);
    yZoomOut(view);
  }
  // A zoom out makes a span half as large again, so from half the limit or less the next step
  // would still fit; stopping there would be too early.
  EXPECT_GT(view.xSpan, kMaxViewSpan / 2);
  EXPECT_LE(view.xSpan, kMaxViewSpan);
  EXPECT_GT(view.ySpan, kMaxViewSpan / 2);
  EXPECT_LE(view.ySpan, kMaxViewSpan);
  const ViewWindow before = view;
  zoomOut(view);
  // The whole window is compared, so a refused zoom must leave the origins alone as well as the
  // spans.
  EXPECT_EQ(view, before);
}

// A reset over fluxes up to 2e8 gives a height beyond the limit; the other commands still work
// and the height can still shrink.
TEST(ViewCommands, WorkBesideASpanAlreadyBeyondTheLimit) {
  const ViewWindow huge = {3800, 800, 0, 2000000100};
  ViewWindow view = huge;
  zoomIn(view);
  EXPECT_EQ(view.xSpan, 600);
  view = huge;
  shiftWavelengthUp(view);
  EXPECT_EQ(view.xOrigin, 3850);
  view = huge;
  yZoomIn(view);
  // This is exactly three quarters of 2000000100. Multiplying by 3 first gives 6000000300, beyond
  // a 32-bit int, so the calculation has to avoid that intermediate value.
  EXPECT_EQ(view.ySpan, 1500000075);
  view = huge;
  yZoomOut(view);
  EXPECT_EQ(view, huge);  // 1.5 times would pass the int range
}

TEST(ZoomOut, NeverGivesASpanOfZeroFromANonZeroSpan) {
  for (int span = -1000; span <= 1000; ++span) {
    if (span == 0) continue;
    ViewWindow view = {4000, span, 0, 10};
    zoomOut(view);
    // Small spans are the risk here: 1.5 times 1, cut to tens, would be 0.
    ASSERT_NE(view.xSpan, 0) << "from " << span;
  }
}

}  // namespace
