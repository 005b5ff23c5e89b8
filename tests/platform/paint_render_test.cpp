// The paint cycle, the recorded display list and the renderer's pixels.
#include <cstdint>
#include <limits>
#include <random>

#include "tests/platform/platform_fixture.h"
#include "tests/support/scratch_dir.h"

namespace {

using PaintRender = PlatformTest;

// Checks drawing at two levels: the commands a paint records in its DisplayList, and the pixels
// renderPixels makes of such a list. paintDirectly connects them: it installs a drawing as the
// fixture's paint hook, sends WM_PAINT and returns the recorded list, which at and inkBounds then
// examine once it is rendered. Passing true as the last argument of renderPixels draws every
// segment on its own, and several tests hold the faster merged drawing to that result. randomWalks
// builds lists by hand for the same comparison.
constexpr unsigned kBlack = 0xFF000000u;
// Also the background the tests pass to renderPixels, so a pixel that differs from it has been
// drawn on.
constexpr unsigned kWhite = 0xFFFFFFFFu;

// Pixels lie row by row: in a list 40 wide, (5, 2) is index 2 * 40 + 5 = 85. Nothing is
// range-checked, and an x past the width would silently read from the next row.
unsigned at(const std::vector<unsigned>& pixels, const DisplayList& list, int x, int y) {
  return pixels[static_cast<size_t>(y) * static_cast<size_t>(list.width) + static_cast<size_t>(x)];
}

// Bounds of the pixels that are not white; empty (right < left) when there are none.
RECT inkBounds(const std::vector<unsigned>& pixels, const DisplayList& list) {
  // Starts inside out, so that the first inked pixel sets all four sides through min and max. With
  // ink at (10, 12) alone the box becomes 10, 12, 10, 12: right and bottom are the last inked
  // pixels, not one past them as usual for a RECT.
  RECT box{list.width, list.height, -1, -1};
  for (int y = 0; y < list.height; ++y) {
    for (int x = 0; x < list.width; ++x) {
      if (at(pixels, list, x, y) != kWhite) {
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
               std::max(box.bottom, y)};
      }
    }
  }
  return box;
}

// A direct WM_PAINT to a 40 x 30 window with the given drawing; its recorded list.
DisplayList paintDirectly(std::function<void(HDC)> draw) {
  // The drawing stays installed after the return, so a later paint of a test window runs it again
  // until it is replaced. A drawing that captures locals by reference must not outlive them.
  hooks().paint = std::move(draw);
  HWND window = CreateWindowExA(0, "Test Window", "Paint", WS_OVERLAPPEDWINDOW, 0, 0, 40, 30,
                                nullptr, nullptr, nullptr, nullptr);
  // Sent straight to the window procedure, so the window needs neither to be shown nor
  // invalidated.
  SendMessageA(window, WM_PAINT, 0, 0);
  return platform_testing::lastPaint(window);
}

TEST_F(PaintRender, DisplayListHoldsEveryCallWithItsState) {
  const DisplayList list = paintDirectly([](HDC dc) {
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(dc, red);
    EXPECT_EQ(old, GetStockObject(BLACK_PEN));  // the surface starts with the stock black pen
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    // SetBkMode returns the mode it replaces, which shows that a new surface starts opaque.
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    SetTextColor(dc, RGB(0, 0, 255));
    MoveToEx(dc, 1, 2, nullptr);
    LineTo(dc, 30, 2);
    POINT previous;
    MoveToEx(dc, 5, 5, &previous);
    // LineTo moved the current position to its end point (30, 2), and MoveToEx reports that as the
    // previous one.
    EXPECT_EQ(previous.x, 30);
    Rectangle(dc, 2, 3, 12, 13);
    LOGFONTA font{};
    font.lfHeight = 16;
    // Escapement is in tenths of a degree, so 900 turns the text by 90 degrees.
    font.lfEscapement = 900;
    font.lfWeight = FW_NORMAL;
    std::snprintf(font.lfFaceName, LF_FACESIZE, "Arial");
    HFONT turned = CreateFontIndirectA(&font);
    HGDIOBJ oldFont = SelectObject(dc, turned);
    TextOutA(dc, 4, 20, "4500", 4);
    // The font is taken out of the context before it is deleted; the pen below follows the same
    // order.
    SelectObject(dc, oldFont);
    DeleteObject(turned);
    SelectObject(dc, old);
    DeleteObject(red);
  });
  // Two moves, a line, a rectangle and a text. Selecting objects and setting colours or modes adds
  // no commands, but shows up as state on the drawing commands that follow.
  ASSERT_EQ(list.commands.size(), 5u);
  EXPECT_EQ(list.width, 40);
  EXPECT_EQ(list.height, 30);
  const DrawCommand& line = list.commands[1];
  EXPECT_EQ(line.op, DrawOp::LineTo);
  // A line command carries its own start point, taken from the move before it.
  EXPECT_EQ(line.x1, 1);
  EXPECT_EQ(line.y1, 2);
  EXPECT_EQ(line.x2, 30);
  EXPECT_EQ(line.pen.color, RGB(255, 0, 0));
  const DrawCommand& box = list.commands[3];
  EXPECT_EQ(box.op, DrawOp::Rectangle);
  EXPECT_EQ(box.brush, BrushKind::Null);
  const DrawCommand& text = list.commands[4];
  EXPECT_EQ(text.op, DrawOp::Text);
  EXPECT_EQ(text.text, "4500");
  EXPECT_EQ(text.textColor, RGB(0, 0, 255));
  EXPECT_EQ(text.bkMode, TRANSPARENT);
  // The font object was deleted during the paint, so the list has to keep its own description of
  // it.
  ASSERT_NE(list.fontOf(text), nullptr);
  EXPECT_EQ(list.fontOf(text)->face, "Arial");
  EXPECT_EQ(list.fontOf(text)->escapement, 900);
}

TEST_F(PaintRender, DeletingSelectedOrStockObjectsIsSafe) {
  const DisplayList list = paintDirectly([](HDC dc) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 128, 0));
    SelectObject(dc, pen);
    EXPECT_TRUE(DeleteObject(pen));  // still selected: freed when the paint lets go of it
    // The pen is already deleted, yet the line must still be recorded in its green, because the
    // context goes on holding it.
    LineTo(dc, 10, 0);
    // Deleting a stock object reports success and has no effect: the next line still selects the
    // same pen.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), pen);
  });
  ASSERT_EQ(list.commands.size(), 1u);
  EXPECT_EQ(list.commands[0].pen.color, RGB(0, 128, 0));
}

TEST_F(PaintRender, EndedContextIsRefusedAndTheNextPaintHoldsOnlyItsOwnCalls) {
  int paints = 0;
  HDC ended = nullptr;
  hooks().paint = [&](HDC dc) {
    ++paints;
    MoveToEx(dc, 0, 0, nullptr);
    // The length depends on the paint, 10 first and 20 next, so the check at the end can tell
    // whose line is in the list.
    LineTo(dc, 10 * paints, 0);
    ended = dc;
  };
  HWND window = CreateWindowExA(0, "Test Window", "Paint", WS_OVERLAPPEDWINDOW, 0, 0, 40, 30,
                                nullptr, nullptr, nullptr, nullptr);
  SendMessageA(window, WM_PAINT, 0, 0);
  EXPECT_FALSE(LineTo(ended, 5, 5));  // the context in use a moment ago, freed by EndPaint
  int foreign = 0;
  // The address of a local int stands for a handle the platform never gave out; it must be refused
  // like the ended one.
  EXPECT_FALSE(LineTo(reinterpret_cast<HDC>(&foreign), 5, 5));
  SendMessageA(window, WM_PAINT, 0, 0);
  const DisplayList& list = platform_testing::lastPaint(window);
  // Two commands and not four: each paint starts a new list, and the refused lines add nothing.
  ASSERT_EQ(list.commands.size(), 2u);
  EXPECT_EQ(list.commands[1].op, DrawOp::LineTo);
  EXPECT_EQ(list.commands[1].x2, 20);
}

TEST_F(PaintRender, LinesFromTheEndsOfTheIntRangeDrawTheirVisiblePart) {
  // Distances between these ends do not fit in an int: from the lowest value to column 30 is
  // 2147483648 + 30 pixels. A renderer that subtracts in int, or steps through every pixel, fails
  // here.
  constexpr int kLowest = std::numeric_limits<int>::min();
  constexpr int kHighest = std::numeric_limits<int>::max();
  const DisplayList list = paintDirectly([](HDC dc) {
    MoveToEx(dc, 5, kHighest, nullptr);
    LineTo(dc, 5, 10);  // up from far below: covers rows 11 and down
    // Starts at row 10, where the line before stopped short, so together the two ink column 5 from
    // top to bottom.
    LineTo(dc, 5, kLowest);
    MoveToEx(dc, kLowest, 20, nullptr);
    LineTo(dc, 30, 20);  // from far left, stops before column 30
  });
  // The pixels read below go up to column 30 and row 20, and at does no range check of its own.
  ASSERT_GE(list.width, 32);
  ASSERT_GE(list.height, 22);
  const auto pixels = platform_testing::renderPixels(list, RGB(255, 255, 255));
  EXPECT_EQ(at(pixels, list, 5, 0), kBlack);
  EXPECT_EQ(at(pixels, list, 5, list.height - 1), kBlack);
  EXPECT_EQ(at(pixels, list, 0, 20), kBlack);
  EXPECT_EQ(at(pixels, list, 29, 20), kBlack);
  EXPECT_EQ(at(pixels, list, 30, 20), kWhite);
  EXPECT_EQ(platform_testing::renderPixels(list, RGB(255, 255, 255), true), pixels);
}

TEST_F(PaintRender, RectangleOutlinesPixelsLeftToRightMinusOne) {
  DisplayList list = paintDirectly([](HDC dc) {
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 10, 10, 20, 20);
  });
  const auto pixels = platform_testing::renderPixels(list, RGB(255, 255, 255));
  const RECT ink = inkBounds(pixels, list);
  EXPECT_EQ(ink.left, 10);
  EXPECT_EQ(ink.top, 10);
  // The right and bottom coordinates are exclusive, so a box given as 10 .. 20 inks 10 .. 19.
  EXPECT_EQ(ink.right, 19);
  EXPECT_EQ(ink.bottom, 19);
  EXPECT_EQ(at(pixels, list, 15, 10), kBlack);
  EXPECT_EQ(at(pixels, list, 19, 15), kBlack);
  EXPECT_EQ(at(pixels, list, 15, 15), kWhite);  // null brush: hollow
}

// Rectangles reaching past the surface on any side, up to the ends of the int range: the
// visible part of the outline and fill is inked exactly, and nothing is written outside.
TEST_F(PaintRender, RectanglesCrossingTheEdgesInkOnlyTheirVisiblePart) {
  constexpr int kLowest = std::numeric_limits<int>::min();
  constexpr int kHighest = std::numeric_limits<int>::max();
  // The surface is 40 by 30, so each box loses different sides. Of {-10, 10, 50, 20} only rows 10
  // and 19 of the outline show; of {-1, 3, 1, 8} the left edge is outside and the right edge falls
  // on column 0.
  const RECT boxes[] = {{-10, 10, 50, 20},    {-10, -10, 20, 20},    {5, 5, 45, 35},
                        {kLowest, 5, 10, 10}, {30, 5, kHighest, 10}, {5, kLowest, 10, kHighest},
                        {-1, 3, 1, 8}};
  for (const bool filled : {false, true}) {
    for (const RECT& box : boxes) {
      const DisplayList list = paintDirectly([&](HDC dc) {
        SelectObject(dc, GetStockObject(filled ? BLACK_BRUSH : NULL_BRUSH));
        Rectangle(dc, box.left, box.top, box.right, box.bottom);
      });
      const auto pixels = platform_testing::renderPixels(list, RGB(255, 255, 255));
      for (int y = 0; y < list.height; ++y) {
        for (int x = 0; x < list.width; ++x) {
          // Turns the exclusive right and bottom into the last covered column and row. The
          // arithmetic is in 64 bits so that subtracting 1 cannot overflow, whatever end of the
          // int range a box reaches.
          const std::int64_t l = box.left, t = box.top, r = std::int64_t{box.right} - 1,
                             b = std::int64_t{box.bottom} - 1;
          const bool inside = x >= l && x <= r && y >= t && y <= b;
          const bool edge = x == l || x == r || y == t || y == b;
          // Pen and brush are both black, so a filled box is black throughout and a hollow one
          // only on its edges.
          const unsigned expected = inside && (filled || edge) ? kBlack : kWhite;
          ASSERT_EQ(at(pixels, list, x, y), expected)
              << "box " << box.left << "," << box.top << "," << box.right << "," << box.bottom
              << (filled ? " filled" : " hollow") << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST_F(PaintRender, AFreedObjectIsRefusedWithoutBeingRead) {
  paintDirectly([](HDC dc) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 128, 0));
    // This pen was never selected, so it is freed at once, unlike the selected pen in
    // DeletingSelectedOrStockObjectsIsSafe. Its handle then has to be recognised as dead without
    // looking at the memory it points to.
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_EQ(SelectObject(dc, pen), nullptr);
  });
}

TEST_F(PaintRender, BlackBrushWithNullPenFillsTheWholeBox) {
  DisplayList list = paintDirectly([](HDC dc) {
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    // The box equals the surface. With no outline to draw, the fill itself has to reach column 39
    // and row 29.
    Rectangle(dc, 0, 0, 40, 30);
  });
  const auto pixels = platform_testing::renderPixels(list, RGB(255, 255, 255));
  for (unsigned pixel : pixels) ASSERT_EQ(pixel, kBlack);
}

TEST_F(PaintRender, LineCoversItsStartButNotItsEndInEveryDirection) {
  struct Case {
    int x1, y1, x2, y2;
  };
  // Vertical, horizontal, shallow and diagonal lines, each in both directions, and a steep one.
  // Direction matters because the excluded pixel is the end point, not the right or lower one.
  for (const Case& c : {Case{5, 5, 5, 15}, Case{5, 15, 5, 5}, Case{5, 5, 25, 5}, Case{25, 5, 5, 5},
                        Case{5, 5, 25, 15}, Case{25, 15, 5, 5}, Case{5, 5, 15, 15},
                        Case{15, 15, 5, 5}, Case{5, 20, 8, 2}}) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
    DisplayList list = paintDirectly([&](HDC dc) {
      MoveToEx(dc, c.x1, c.y1, nullptr);
      LineTo(dc, c.x2, c.y2);
    });
    const auto pixels = platform_testing::renderPixels(list, RGB(255, 255, 255));
    EXPECT_EQ(at(pixels, list, c.x1, c.y1), kBlack);
    EXPECT_EQ(at(pixels, list, c.x2, c.y2), kWhite);
    int inked = 0;
    for (unsigned pixel : pixels) inked += pixel == kBlack;
    // One pixel for each step along the longer axis, with the end left out: 5,5 to 25,15 inks
    // max(20, 10) = 20, and 5,20 to 8,2 inks max(3, 18) = 18.
    EXPECT_EQ(inked, std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)));
  }
}

TEST_F(PaintRender, TurnedTextReadsUpwardFromItsReferencePoint) {
  DisplayList list = paintDirectly([](HDC dc) {
    SetBkMode(dc, TRANSPARENT);
    LOGFONTA font{};
    font.lfHeight = 16;
    font.lfEscapement = 900;
    std::snprintf(font.lfFaceName, LF_FACESIZE, "Arial");
    HFONT turned = CreateFontIndirectA(&font);
    HGDIOBJ old = SelectObject(dc, turned);
    // The reference point is near the bottom of the 30 rows, which leaves the text room to run
    // upward.
    TextOutA(dc, 10, 28, "4500", 4);
    SelectObject(dc, old);
    DeleteObject(turned);
  });
  const auto pixels = platform_testing::renderPixels(list, RGB(255, 255, 255));
  const RECT ink = inkBounds(pixels, list);
  // With no ink at all inkBounds returns right < left, and the comparisons below would mean
  // nothing.
  ASSERT_GE(ink.right, ink.left);
  EXPECT_GE(ink.left, 10);                                      // right of the reference point
  EXPECT_LE(ink.bottom, 28);                                    // above it
  EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left));  // taller than wide
  // Turned by 90 degrees, the font height of 16 becomes the limit on the width.
  EXPECT_LE(ink.right, 10 + 16);
}

TEST_F(PaintRender, OpaqueTextFillsItsCellTransparentDoesNot) {
  for (int mode : {OPAQUE, TRANSPARENT}) {
    DisplayList list = paintDirectly([&](HDC dc) {
      SelectObject(dc, GetStockObject(BLACK_BRUSH));
      // Black behind the text makes the white background of an opaque cell visible.
      Rectangle(dc, 0, 0, 40, 30);
      SetBkMode(dc, mode);
      TextOutA(dc, 2, 2, "i", 1);
    });
    const auto pixels = platform_testing::renderPixels(list, RGB(255, 255, 255));
    // (3, 3) lies just inside the cell that starts at (2, 2). It turns white only if the cell is
    // filled; otherwise the black box shows through.
    EXPECT_EQ(at(pixels, list, 3, 3) == kWhite, mode == OPAQUE) << mode;
  }
}

// Random walks like a dense spectrum: many points per column, steep and shallow steps, pen
// changes and moves between the walks.
DisplayList randomWalks(unsigned seed) {
  DisplayList list;
  list.width = 300;
  list.height = 200;
  // A fixed seed, with plain remainders instead of a library distribution, gives the same walks on
  // every run and platform.
  std::mt19937 random(seed);
  const PenState pens[] = {PenState{PS_SOLID, 1, RGB(255, 0, 0), false},
                           PenState{PS_SOLID, 1, RGB(0, 0, 255), false},
                           PenState{PS_SOLID, 0, RGB(0, 128, 0), false}};
  for (int walk = 0; walk < 12; ++walk) {
    const PenState& pen = pens[walk % 3];
    // Read as 1 + ((walk % 5) * 7): 1, 8, 15, 22 or 29 points share a column. 1 gives a new column
    // at every step, 29 a dense run for the merging to work on.
    const int pointsPerColumn = 1 + walk % 5 * 7;
    int x = -5 + walk * 3;
    int y = static_cast<int>(random() % 200);
    DrawCommand move;
    move.op = DrawOp::MoveTo;
    // The first walk starts at -5 * 4 = -20, left of the surface, so clipping is covered as well.
    move.x1 = x * 4;
    move.y1 = y;
    move.pen = pen;
    list.commands.push_back(move);
    int fx = move.x1, fy = y;
    for (int step = 0; step < 4000; ++step) {
      const int jump = walk % 4 == 0 ? 40 : 6;
      // Every 97th step jumps 3 columns ahead and the next one comes back, so the walks do not run
      // strictly from left to right.
      const int nx = (x * 4 + static_cast<int>(step / pointsPerColumn)) + (step % 97 == 0 ? 3 : 0);
      // The remainder gives 0 .. 2 * jump, shifted to -jump .. jump: with 6 that is -6 .. 6. The
      // result is not clamped, so a walk may leave the surface.
      const int ny = fy + static_cast<int>(random() % (2 * jump + 1)) - jump;
      DrawCommand line;
      line.op = DrawOp::LineTo;
      line.x1 = fx;
      line.y1 = fy;
      line.x2 = nx;
      line.y2 = ny;
      // A single line in another colour, at steps 250, 750 and so on, interrupts a column run.
      // Merging across it would lose or misplace that colour.
      line.pen = step % 500 == 250 ? pens[(walk + 1) % 3] : pen;
      list.commands.push_back(line);
      // The next line starts where this one ended; column runs depend on the segments being
      // joined.
      fx = nx;
      fy = ny;
    }
  }
  return list;
}

TEST_F(PaintRender, MergedColumnsEqualEverySegmentPixelForPixel) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    const DisplayList list = randomWalks(seed);
    const auto merged = platform_testing::renderPixels(list, RGB(255, 255, 255), false);
    // The last argument switches the merging off, so every segment is drawn by itself as the
    // reference.
    const auto reference = platform_testing::renderPixels(list, RGB(255, 255, 255), true);
    ASSERT_EQ(merged.size(), reference.size());
    size_t differing = 0;
    // Counts all differences instead of stopping at the first, so a failure shows how far the two
    // drawings are apart.
    for (size_t i = 0; i < merged.size(); ++i) differing += merged[i] != reference[i];
    EXPECT_EQ(differing, 0u) << "seed " << seed;
  }
}

TEST_F(PaintRender, ColumnRunEndingAtItsExtremeLeavesThatPixelOut) {
  DisplayList list = paintDirectly([](HDC dc) {
    // The three lines cover rows 10 .. 13, then 14 and 13, then 12 .. 19. Merged, that is 10 ..
    // 19, and row 20 has to stay white.
    MoveToEx(dc, 3, 10, nullptr);
    LineTo(dc, 3, 14);
    LineTo(dc, 3, 12);
    LineTo(dc, 3, 20);  // ends at the run's lowest point, never covered
    // Here the lines cover 10 .. 14, 15 down to 6, and 5 .. 9, so the merged span is 5 .. 15 with
    // both extremes inked.
    MoveToEx(dc, 6, 10, nullptr);
    LineTo(dc, 6, 15);
    LineTo(dc, 6, 5);
    LineTo(dc, 6, 10);  // ends inside the span, covered by the earlier lines
  });
  const auto pixels = platform_testing::renderPixels(list, RGB(255, 255, 255));
  EXPECT_EQ(at(pixels, list, 3, 10), kBlack);
  EXPECT_EQ(at(pixels, list, 3, 19), kBlack);
  EXPECT_EQ(at(pixels, list, 3, 20), kWhite);
  EXPECT_EQ(at(pixels, list, 6, 5), kBlack);  // the 15 -> 5 line stops before 5; 5 -> 10 starts
  EXPECT_EQ(at(pixels, list, 6, 4), kWhite);
  EXPECT_EQ(at(pixels, list, 6, 14), kBlack);
  EXPECT_EQ(at(pixels, list, 6, 15), kBlack);  // start of the 15 -> 5 line
  EXPECT_EQ(at(pixels, list, 6, 16), kWhite);
  EXPECT_EQ(platform_testing::renderPixels(list, RGB(255, 255, 255), true), pixels);
}

TEST_F(PaintRender, InvalidatedShownWindowPaintsThroughItsProcedure) {
  hooks().paint = [](HDC dc) {
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Rectangle(dc, 0, 0, 20, 20);
  };
  HWND window = createTopLevel(100, 80);
  // Unlike paintDirectly, this test goes through the platform's own paint cycle, so the window has
  // to be visible.
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  platform_testing::runUntilIdle();
  // Showing and updating may paint more than once, so the count is taken here and later only has
  // to grow.
  const int before = platform_testing::paintCount(window);
  EXPECT_GE(before, 1);
  InvalidateRect(window, nullptr, TRUE);
  platform_testing::runUntilIdle();
  EXPECT_GT(platform_testing::paintCount(window), before);
  const DisplayList& list = platform_testing::lastPaint(window);
  // Although the window has been painted at least twice, the list holds only the last paint's
  // rectangle.
  ASSERT_EQ(list.commands.size(), 1u);
  EXPECT_EQ(list.width, 100);
  EXPECT_EQ(list.height, 80);

  const ScratchDir scratch;
  EXPECT_TRUE(platform_testing::grabWindowPng(window, (scratch / "grab.png").string()));
}

}  // namespace
