// The overlay of a line class on the plot, read from the display list of a paint.
#include "lines/line_overlay.h"

#include <algorithm>

#include "lines/class_chooser.h"
#include "plot/plot_state.h"
#include "plot/plot_window.h"
#include "tests/lines/lines_fixture.h"

namespace {

using LineOverlay = LinesTest;

// Starts at 3800 and spans 800, so the right edge is 4600.
constexpr ViewWindow kStartView = {3800, 800, 0, 10};

// Holds just the fields of a draw command that these tests compare. The defaulted equality lets
// whole vectors be checked at once, including their order.
struct Drawn {
  DrawOp op;
  int x1, y1, x2, y2;
  std::string text;
  bool operator==(const Drawn&) const = default;
};

std::vector<Drawn> drawnOf(const DisplayList& list) {
  std::vector<Drawn> drawn;
  for (const DrawCommand& c : list.commands)
    drawn.push_back({c.op, c.x1, c.y1, c.x2, c.y2, c.text});
  return drawn;
}

// The unused end point is zero here and in text(), and must be zero in the recorded command too,
// since equality covers every field.
Drawn moveTo(int x, int y) {
  return {DrawOp::MoveTo, x, y, 0, 0, ""};
}
// A recorded line carries its starting point as well, so a wrong pen position shows up here.
Drawn lineTo(int fromX, int fromY, int x, int y) {
  return {DrawOp::LineTo, fromX, fromY, x, y, ""};
}
Drawn text(int x, int y, const std::string& s) {
  return {DrawOp::Text, x, y, 0, 0, s};
}

// Lets GoogleTest print readable values when a comparison fails. It has to be in the namespace of
// Drawn to be found.
std::ostream& operator<<(std::ostream& out, const Drawn& d) {
  return out << int(d.op) << " (" << d.x1 << "," << d.y1 << ")-(" << d.x2 << "," << d.y2 << ") "
             << d.text;
}

// The view is passed in directly, so the result does not depend on the workspace. The returned
// list is the window's last paint; use it before painting that window again.
const DisplayList& paintClass(HWND window, const LineClass& lineClass, const ViewWindow& view) {
  return paintWith(window, [&](HDC dc, int width, int height) {
    drawLineClass(dc, width, height, view, lineClass);
  });
}

// W 1000, H 800 over 3800 .. 4600: x = trunc((wavelength - 3800) * 1.125 + 50); base level 100,
// top level 92, odd entries up to 76, band ends at 101.
TEST_F(LineOverlay, TicksLabelsAndTheOddLift) {
  HWND window = createWindow(1000, 800);
  LineCatalogue& cat = theLineCatalogue;
  // 4100 gives 387.5, cut to 387. Entry 1 is odd, so its tick rises to 76 and its label goes
  // higher than its neighbours'. Labels start 5 pixels to the left per character (387 - 20 = 367)
  // and 16 above the tick's top. The empty label leaves a tick without text.
  setClass(cat, 0, "three", {{4000, "abc"}, {4100, "abcd"}, {4200, ""}});
  const std::vector<Drawn> expected = {
      moveTo(275, 100), lineTo(275, 100, 275, 92), text(260, 76, "abc"),
      moveTo(387, 100), lineTo(387, 100, 387, 76), text(367, 60, "abcd"),
      moveTo(500, 100), lineTo(500, 100, 500, 92),
  };
  EXPECT_EQ(drawnOf(paintClass(window, cat.classes[0], kStartView)), expected);
}

TEST_F(LineOverlay, OnlyColumnsStrictlyInsideFiveToNinetyFivePercentAreDrawn) {
  HWND window = createWindow(1000, 800);
  LineCatalogue& cat = theLineCatalogue;
  // 3800 falls on x 50 (0.05 W) and 4600 on 950 (0.95 W); 3801 and 4599 fall inside.
  setClass(cat, 0, "edges", {{3800, "a"}, {3801, "b"}, {4599, "c"}, {4600, "d"}, {3000, "e"}});
  // Every entry has its own label, so the labels drawn tell which entries passed the margin test.
  std::vector<std::string> labels;
  for (const DrawCommand& c : paintClass(window, cat.classes[0], kStartView).commands) {
    if (c.op == DrawOp::Text) labels.push_back(c.text);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"b", "c"}));
  // With W 1010 the margin is W div 20 = 50, left of 0.05 W = 50.5: 3800 stays hidden there too.
  HWND odd = createWindow(1010, 800);
  setClass(cat, 1, "margin", {{3800, "a"}});
  EXPECT_TRUE(paintClass(odd, cat.classes[1], kStartView).commands.empty());
}

TEST_F(LineOverlay, BandsAreBarsFromTheEntryBeforeEvenOutsideTheView) {
  HWND window = createWindow(1000, 800);
  LineCatalogue& cat = theLineCatalogue;
  // The bar ending at 3900 starts at 3700 although that entry gets no tick: -62.5 is cut toward
  // zero to -62. Bars stay at level 92 even when the starting tick is lifted to 76, as at 4300.
  // Lower-case "band" is an ordinary label with its own tick.
  setClass(cat, 0, "bands",
           {{4000, "Band"},
            {3700, "CN"},
            {3900, "Band"},
            {4300, "TiO"},
            {4400, "Band"},
            {4500, "band"}});
  const std::vector<Drawn> expected = {
      // Entry 0 is a band end with no start: left out. Entry 1 (3700, x -62) is out of view.
      moveTo(-62, 92),  lineTo(-62, 92, 162, 92),  lineTo(162, 92, 162, 101),
      moveTo(612, 100), lineTo(612, 100, 612, 76), text(597, 60, "TiO"),
      moveTo(612, 92),  lineTo(612, 92, 725, 92),  lineTo(725, 92, 725, 101),
      moveTo(837, 100), lineTo(837, 100, 837, 76), text(817, 60, "band"),
  };
  EXPECT_EQ(drawnOf(paintClass(window, cat.classes[0], kStartView)), expected);
}

TEST_F(LineOverlay, ZoomMovesTheLinesWithTheCurves) {
  HWND window = createWindow(1000, 800);
  LineCatalogue& cat = theLineCatalogue;
  setClass(cat, 0, "one", {{4340, "Hg"}});
  // 100 wavelength units now fill the 900 pixels between the margins, 9 pixels each, so 4340 falls
  // on 50 + 40 * 9 = 410.
  const ViewWindow zoomed = {4300, 100, 0, 10};
  const DisplayList& list = paintClass(window, cat.classes[0], zoomed);
  ASSERT_EQ(list.commands.size(), 3u);
  EXPECT_EQ(list.commands[0].x1, curveWavelengthToX(zoomed, 1000, 4340));
  EXPECT_EQ(list.commands[0].x1, 410);
}

TEST_F(LineOverlay, OutOfRangeClassIndexDrawsNothing) {
  HWND window = createWindow(1000, 800);
  // Class 0 has a visible line, so a bad index that was turned into 0 would draw something.
  setClass(theLineCatalogue, 0, "one", {{4000, "a"}});
  // Covers the value for no selection, the first index past the 20 classes, and one far beyond.
  for (int index : {-1, 20, 1000}) {
    EXPECT_TRUE(paintWith(window, [index](HDC dc, int w, int h) {
                  drawLineOverlay(dc, w, h, index);
                }).commands.empty());
  }
}

// The real plot, its picture at 400 x 300: x = trunc((wavelength - 3800) * 0.45 + 20), base 37,
// top 34, odd entries up to 18.
TEST_F(LineOverlay, TheSameLayerIsRecordedInTheClipboardPicture) {
  WNDCLASSA plotClass{};
  // Uses the plot's real window procedure in place of the fixture's, since the picture has to come
  // from the plot's own drawing.
  plotClass.lpfnWndProc = PlotProc;
  plotClass.hInstance = GetModuleHandleA(nullptr);
  plotClass.lpszClassName = "Plot Window";
  RegisterClassA(&plotClass);
  HWND plot = CreateWindowExA(0, "Plot Window", "Korva", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 800,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  // Installs the overlay as the plot's catalogue layer, which must happen before the copy for the
  // overlay to be in the picture.
  installLineIdentification();
  setClass(theLineCatalogue, 2, "two", {{4000, "abc"}, {4100, "Fe"}, {4200, "Band"}});
  theLineCatalogue.classCount = 3;
  theWorkspace.lineOverlayOn = 1;
  theWorkspace.selectedClass = 2;
  copyPlotToClipboard(plot);
  const DisplayList picture = platform_testing::clipboardPicture();
  const std::vector<Drawn> all = drawnOf(picture);
  const std::vector<Drawn> overlay = {
      moveTo(110, 37), lineTo(110, 37, 110, 34), text(95, 18, "abc"),
      moveTo(155, 37), lineTo(155, 37, 155, 18), text(145, 2, "Fe"),
      moveTo(155, 34), lineTo(155, 34, 200, 34), lineTo(200, 34, 200, 38),
  };
  // The picture also holds the plot's other drawing, so the overlay is looked for as one unbroken
  // run of commands. The window is 1000 x 800, so a match shows that positions follow the
  // picture's size and not the window's.
  const auto at = std::search(all.begin(), all.end(), overlay.begin(), overlay.end());
  EXPECT_NE(at, all.end()) << "the overlay at the picture's size";
}

}  // namespace
