// Curves with the curve-box rule, point symbols, continuum, normalisation and zoom band.
#include <algorithm>
#include <limits>

#include "plot/symbols.h"
#include "plot_fixture.h"

namespace {

using Curves = PlotTest;

// The moves and lines drawn in one pen colour, in order, as (op, x, y) of their end point.
struct Step {
  DrawOp op;
  int x, y;
  bool operator==(const Step&) const = default;
};

std::vector<Step> stepsInPen(const DisplayList& list, COLORREF color) {
  std::vector<Step> result;
  for (const DrawCommand& c : list.commands) {
    if (c.pen.color != color || c.pen.null) continue;
    if (c.op == DrawOp::MoveTo) result.push_back({c.op, c.x1, c.y1});
    if (c.op == DrawOp::LineTo) result.push_back({c.op, c.x2, c.y2});
    if (c.op == DrawOp::Rectangle || c.op == DrawOp::Ellipse) {
      result.push_back({c.op, (c.x1 + c.x2) / 2, (c.y1 + c.y2) / 2});
    }
  }
  return result;
}

constexpr DrawOp kMove = DrawOp::MoveTo;
constexpr DrawOp kLine = DrawOp::LineTo;
constexpr COLORREF kRed = RGB(255, 0, 0);

TEST_F(Curves, SegmentIsDrawnExactlyWhenItsEndLiesInsideTheCurveBox) {
  createPlot(1000, 800);
  // Columns 162, 275, 387, 500, 612, 950; rows 400 inside, 1000 below the axis, 100 at the top.
  loadSlot(0, {{3900, 0.5f},
               {4000, -0.5f},  // down out of the box: not drawn
               {4100, 0.5f},   // back in from below the axis: drawn whole
               {4200, 1.0f},   // row 100 lies inside (the box's top is 96)
               {4300, 0.0f},   // row 700 is the box's bottom edge: outside
               {4400, 0.5f},
               {4600, 0.5f}});  // column 950 is the box's right edge: outside
  const DisplayList& list = paint();
  EXPECT_EQ(stepsInPen(list, kRed), (std::vector<Step>{{kMove, 162, 400},
                                                       {kMove, 275, 1000},
                                                       {kLine, 387, 400},
                                                       {kLine, 500, 100},
                                                       {kMove, 612, 700},
                                                       {kLine, 725, 400},
                                                       {kMove, 950, 400}}));
  const std::vector<Segment> lines = segments(list);
  EXPECT_NE(std::find(lines.begin(), lines.end(), Segment{275, 1000, 387, 400}), lines.end());
}

TEST_F(Curves, CurvesUseTheCurveMappingAtAnOddWidth) {
  createPlot(1019, 800);
  loadSlot(0, {{4100, 0.5f}, {4200, 0.5f}});
  EXPECT_EQ(stepsInPen(paint(), kRed).back(), (Step{kLine, 508, 400}));
}

// A window whose paint draws the symbols of kinds 0 .. 4 and -1 in a row.
LRESULT CALLBACK symbolProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(window, &ps);
  for (int kind = 0; kind <= 4; ++kind) {
    MoveToEx(dc, 10 + 20 * kind, 10, nullptr);
    drawSymbol(dc, 10 + 20 * kind, 10, kind);
  }
  drawSymbol(dc, 200, 10, -1);
  EndPaint(window, &ps);
  return 0;
}

TEST_F(Curves, EachSymbolKindHasItsShapeAndOthersDrawNothing) {
  WNDCLASSA symbols{};
  symbols.lpfnWndProc = symbolProc;
  symbols.lpszClassName = "Symbol Test";
  RegisterClassA(&symbols);
  HWND window = CreateWindowExA(0, "Symbol Test", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                                100, nullptr, nullptr, nullptr, nullptr);
  SendMessageA(window, WM_PAINT, 0, 0);
  const DisplayList& list = platform_testing::lastPaint(window);
  std::vector<std::vector<int>> drawn;
  for (const DrawCommand& c : list.commands) drawn.push_back({int(c.op), c.x1, c.y1, c.x2, c.y2});
  const int move = int(DrawOp::MoveTo), line = int(DrawOp::LineTo);
  const int rect = int(DrawOp::Rectangle), ellipse = int(DrawOp::Ellipse);
  const std::vector<std::vector<int>> expected = {
      {move, 10, 10, 0, 0},  {rect, 8, 8, 12, 12},      // square
      {move, 30, 10, 0, 0},  {ellipse, 28, 8, 32, 12},  // circle
      {move, 50, 10, 0, 0},                             // cross
      {move, 48, 8, 0, 0},   {line, 48, 8, 52, 12},    {move, 52, 8, 0, 0},
      {line, 52, 8, 48, 12}, {move, 50, 10, 0, 0},     {move, 70, 10, 0, 0},  // triangle
      {move, 70, 8, 0, 0},   {line, 70, 8, 68, 12},    {line, 68, 12, 72, 12},
      {line, 72, 12, 70, 8}, {move, 70, 10, 0, 0},     {move, 90, 10, 0, 0},  // kind 4: nothing
  };
  ASSERT_EQ(drawn.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(drawn[i][0], expected[i][0]) << "command " << i;
    EXPECT_EQ(drawn[i][1], expected[i][1]) << "command " << i;
    EXPECT_EQ(drawn[i][2], expected[i][2]) << "command " << i;
    if (expected[i][0] != move) {
      EXPECT_EQ(drawn[i][3], expected[i][3]) << "command " << i;
      EXPECT_EQ(drawn[i][4], expected[i][4]) << "command " << i;
    }
  }
  for (const DrawCommand* c : commandsOf(list, DrawOp::Rectangle)) {
    EXPECT_EQ(c->brush, BrushKind::White) << "the caller chooses the brush";
  }
}

// With colour off, slots 0 and 1 are told apart by their symbols alone: the circle is the
// square's ring without its corners.
TEST_F(Curves, SquareAndCircleSymbolsDifferOnThePixels) {
  WNDCLASSA symbols{};
  symbols.lpfnWndProc = symbolProc;
  symbols.lpszClassName = "Symbol Pixels";
  RegisterClassA(&symbols);
  HWND window = CreateWindowExA(0, "Symbol Pixels", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                                100, nullptr, nullptr, nullptr, nullptr);
  SendMessageA(window, WM_PAINT, 0, 0);
  const DisplayList& list = platform_testing::lastPaint(window);
  const std::vector<unsigned int> pixels = platform_testing::renderPixels(list, RGB(255, 255, 255));
  // The 6 x 6 pixels around a symbol's box (left, top), row by row: '#' inked, '.' not.
  auto around = [&](int left, int top) {
    std::string rows;
    for (int y = top - 1; y <= top + 4; ++y) {
      for (int x = left - 1; x <= left + 4; ++x) {
        const unsigned int p = pixels[static_cast<size_t>(y) * static_cast<size_t>(list.width) +
                                      static_cast<size_t>(x)];
        rows += (p & 0xFFFFFF) != 0xFFFFFF ? '#' : '.';
      }
      rows += '/';
    }
    return rows;
  };
  EXPECT_EQ(around(8, 8), "....../.####./.#..#./.#..#./.####./....../");
  EXPECT_EQ(around(28, 8), "....../..##../.#..#./.#..#./..##../....../");
}

TEST_F(Curves, SymbolsFollowTheSlotAndMarkTheFirstPointWhereverItLies) {
  createPlot(1000, 800);
  theWorkspace.symbolsOn = 1;
  theWorkspace.view = {3900, 700, 0, 10};  // the first point lies left of the data area
  loadSlot(0, {{3850, 0.5f}, {4000, 0.5f}, {4650, 0.5f}, {4700, 0.5f}});
  loadSlot(1, {{4000, 0.3f}, {4100, 0.3f}});
  const DisplayList& list = paint();
  // Slot 0: squares on the first point (x = -14, off the data area) and the drawn point only.
  const std::vector<const DrawCommand*> squares = commandsOf(list, DrawOp::Rectangle);
  ASSERT_EQ(squares.size(), 2u);
  EXPECT_EQ(squares[0]->x1, -14 - 2);
  EXPECT_EQ(squares[1]->x1, 178 - 2);
  EXPECT_EQ(squares[0]->pen.color, kRed);
  EXPECT_EQ(squares[0]->brush, BrushKind::Null) << "hollow";
  // Slot 1: circles in its own blue.
  const std::vector<const DrawCommand*> circles = commandsOf(list, DrawOp::Ellipse);
  ASSERT_EQ(circles.size(), 2u);
  EXPECT_EQ(circles[0]->pen.color, RGB(0, 0, 255));
}

TEST_F(Curves, ContinuumIsDrawnWhereverItFallsWithACircleAtEachPoint) {
  createPlot(1000, 800);
  theWorkspace.rectifyMode = 1;
  ContinuumPoints& c = theWorkspace.continuum;
  c.count = 3;
  c.wavelength[0] = 3700;  // left of the view
  c.flux[0] = 0.5f;
  c.wavelength[1] = 4200;
  c.flux[1] = 0.9f;
  c.wavelength[2] = 4700;  // right of the view
  c.flux[2] = 1.5f;
  const std::vector<Step> steps = stepsInPen(paint(), RGB(128, 0, 0));
  EXPECT_EQ(steps, (std::vector<Step>{{kMove, -62, 400},
                                      {DrawOp::Ellipse, -62, 400},
                                      {kLine, 500, 160},
                                      {DrawOp::Ellipse, 500, 160},
                                      {kLine, 1062, -200},
                                      {DrawOp::Ellipse, 1062, -200}}));
}

TEST_F(Curves, NormalisationLevelAndMarkerUseTheMarkMapping) {
  createPlot(1019, 800);
  loadSlot(0, {{4100, 0.4f}, {4200, 0.5f}});
  theWorkspace.normalizeMode = 1;
  theWorkspace.normalizeIndex = 1;
  theWorkspace.normalizeLevel = 0.5f;
  const std::vector<Step> steps = stepsInPen(paint(), RGB(128, 0, 0));
  EXPECT_EQ(steps, (std::vector<Step>{{kMove, 50, 400},   // trunc(50.95)
                                      {kLine, 968, 400},  // trunc(968.05)
                                      {DrawOp::Ellipse, 509, 400}}));

  theWorkspace.normalizeIndex = 2;  // beyond slot 0's points: the level alone
  EXPECT_EQ(stepsInPen(paint(), RGB(128, 0, 0)).size(), 2u);
}

TEST_F(Curves, ZoomBandIsOutlinedInSlot0PenWhileDragging) {
  createPlot(1000, 800);
  thePlotState.bandAnchor = {500, 250};
  thePlotState.bandCorner = {163, 400};
  EXPECT_TRUE(commandsOf(paint(), DrawOp::Rectangle).empty());
  theWorkspace.mouseScaleState = 2;
  theWorkspace.colorOn = 0;
  const std::vector<const DrawCommand*> rects = commandsOf(paint(), DrawOp::Rectangle);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ((std::vector<int>{rects[0]->x1, rects[0]->y1, rects[0]->x2, rects[0]->y2}),
            (std::vector<int>{500, 250, 163, 400}));
  EXPECT_EQ(rects[0]->pen.color, RGB(0, 0, 0));
  EXPECT_EQ(rects[0]->brush, BrushKind::Null);
}

// Wild values map to the ends of the int range; their symbols lie far off the window and are
// left out, while the moves and lines that carry the curve on are still recorded.
TEST_F(Curves, SymbolsOfPointsMappedToTheEndsOfTheIntRangeAreLeftOut) {
  createPlot(1000, 800);
  theWorkspace.symbolsOn = 1;
  loadSlot(0, {{1e20f, 0.5f}, {4000.0f, 0.5f}});
  theWorkspace.rectifyMode = 1;
  theWorkspace.continuum.count = 1;
  theWorkspace.continuum.wavelength[0] = 4000.0f;
  theWorkspace.continuum.flux[0] = 1e30f;
  const DisplayList& list = paint();
  EXPECT_EQ(stepsInPen(list, kRed).front(), (Step{kMove, std::numeric_limits<int>::max(), 400}));
  EXPECT_EQ(commandsOf(list, DrawOp::Rectangle).size(), 1u);  // only the second point's square
  EXPECT_TRUE(commandsOf(list, DrawOp::Ellipse).empty());
  platform_testing::renderPixels(list, RGB(255, 255, 255));
}

TEST_F(Curves, SlotWithoutPointsAndPointCountBeyondTheArrayAreSafe) {
  createPlot(1000, 800);
  loadSlot(3, {});
  loadSlot(0, {{4000, 0.5f}});
  theWorkspace.slots[0].pointCount = kMaxPoints + 5;  // a corrupt count reads no further
  const DisplayList& list = paint();
  EXPECT_EQ(countInPen(list, RGB(128, 0, 128)), 0);
  EXPECT_EQ(stepsInPen(list, kRed).front(), (Step{kMove, 275, 400}));
}

TEST_F(Curves, LayersComeInOrderAndTheCatalogueLayerGetsThePaintSize) {
  static std::vector<int> calls;
  calls.clear();
  setCatalogueLayer([](HDC dc, int width, int height, int classIndex) {
    calls = {width, height, classIndex};
    TextOutA(dc, 0, 0, "catalogue", 9);
  });
  createPlot(1000, 800);
  loadSlot(0, {{4000, 0.5f}, {4100, 0.5f}}, "zero.dat");
  theWorkspace.legendOn = 1;
  theWorkspace.rectifyMode = 1;
  theWorkspace.continuum.count = 1;
  theWorkspace.continuum.wavelength[0] = 4000;
  theWorkspace.continuum.flux[0] = 0.5f;
  theWorkspace.mouseScaleState = 2;
  thePlotState.bandAnchor = {100, 100};
  thePlotState.bandCorner = {200, 200};

  EXPECT_EQ(indexOfText(paint(), "catalogue"), -1) << "overlay off";
  EXPECT_TRUE(calls.empty());

  theWorkspace.lineOverlayOn = 1;
  theWorkspace.selectedClass = 3;
  const DisplayList& list = paint();
  EXPECT_EQ(calls, (std::vector<int>{1000, 800, 3}));
  const int catalogue = indexOfText(list, "catalogue");
  const int lastYLabel = indexOfText(list, "1.0");
  const int legendText = indexOfText(list, "zero.dat");
  const auto rects = commandsOf(list, DrawOp::Rectangle);
  const auto circles = commandsOf(list, DrawOp::Ellipse);
  ASSERT_EQ(rects.size(), 2u);
  ASSERT_EQ(circles.size(), 1u);
  const auto indexOf = [&](const DrawCommand* c) { return int(c - list.commands.data()); };
  EXPECT_LT(lastYLabel, catalogue);
  EXPECT_LT(catalogue, indexOf(rects[0])) << "catalogue under the legend box";
  EXPECT_LT(indexOf(rects[0]), legendText);
  EXPECT_LT(legendText, indexOf(circles[0])) << "curve before continuum";
  EXPECT_LT(indexOf(circles[0]), indexOf(rects[1])) << "zoom band last";
  EXPECT_EQ(
      list.commands[catalogue].font >= 0 ? list.fontOf(list.commands[catalogue])->escapement : -1,
      0);
  EXPECT_EQ(list.commands.back().pen.color, RGB(255, 0, 0));
}

}  // namespace
