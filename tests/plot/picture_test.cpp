// The Copy command: one paint recorded as a 400 x 300 picture and placed on the clipboard.
#include <algorithm>
#include <cstdio>

#include "plot_fixture.h"

namespace {

using Picture = PlotTest;

// Reads a 32-bit big-endian number of a PNG header.
unsigned pngNumber(const std::vector<unsigned char>& png, size_t at) {
  // Each byte is widened to unsigned before the shift: left as an int, a first byte of 128 or more
  // would be shifted into the sign bit. The caller makes sure that at + 3 lies inside the data.
  return unsigned(png[at]) << 24 | unsigned(png[at + 1]) << 16 | unsigned(png[at + 2]) << 8 |
         unsigned(png[at + 3]);
}

// Turns on legend, normalisation marker and continuum together, so that the colour checks at the
// end meet the pens of each of them in one picture.
TEST_F(Picture, CopyWhileWhiteOnBlackRecordsBlackOnNoBackground) {
  createPlot(1000, 800);
  loadSlot(2, {{4000, 0.5f}, {4100, 0.5f}}, "b.dat");
  theWorkspace.whiteOnBlack = 1;
  theWorkspace.legendOn = 1;
  theWorkspace.normalizeMode = 1;
  theWorkspace.normalizeLevel = 0.5f;
  theWorkspace.rectifyMode = 1;
  theWorkspace.continuum.count = 1;
  theWorkspace.continuum.wavelength[0] = 4200;
  theWorkspace.continuum.flux[0] = 0.75f;

  copyPlotToClipboard(plot_);
  EXPECT_EQ(theWorkspace.copyPending, 0);
  // The plot size is that of the last paint, which was the picture's and not the window's 1000 x
  // 800.
  EXPECT_EQ(thePlotState.plotWidth, 400);
  EXPECT_EQ(thePlotState.plotHeight, 300);

  const DisplayList picture = platform_testing::clipboardPicture();
  ASSERT_FALSE(picture.commands.empty());
  EXPECT_EQ(picture.width, 400);
  EXPECT_EQ(picture.height, 300);

  // Frame at 400 x 300 in black; no background fill and no readout.
  const std::vector<Segment> lines = segments(picture);
  // 400 / 20 = 20 and 380 are the sides; 7 * 300 / 8 = 262.5 and 300 / 8 = 37.5 truncate to rows
  // 262 and 37.
  EXPECT_NE(std::find(lines.begin(), lines.end(), Segment{20, 262, 380, 262}), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), Segment{20, 262, 20, 37}), lines.end());
  for (const DrawCommand* r : commandsOf(picture, DrawOp::Rectangle)) {
    EXPECT_NE(r->brush, BrushKind::Black) << "no black background";
  }
  for (const DrawCommand* t : texts(picture)) {
    EXPECT_EQ(t->textColor, RGB(0, 0, 0)) << t->text;
    EXPECT_EQ(t->text.rfind("WL:", 0), std::string::npos) << "no readout";
    ASSERT_NE(picture.fontOf(*t), nullptr);
    EXPECT_EQ(picture.fontOf(*t)->height, 16);
  }
  // Ticks are found by their rows, so the picture's height must be passed: 300 puts them at 258 to
  // 267. Nine of them cover 3800 to 4600 in steps of 100, both ends included.
  EXPECT_EQ(majorXTicks(picture, 300).size(), 9u);
  EXPECT_GE(indexOfText(picture, "b.dat"), 0);

  // Although whiteOnBlack is set, the picture must use the pens of the black-on-white paint, so
  // each expected colour is paired with one that must be absent.
  EXPECT_GT(countInPen(picture, RGB(0, 128, 0)), 0) << "slot 2 in the other-paint green";
  EXPECT_EQ(countInPen(picture, RGB(0, 255, 0)), 0);
  EXPECT_GT(countInPen(picture, RGB(128, 0, 0)), 0) << "continuum and marker";
  EXPECT_EQ(countInPen(picture, RGB(192, 0, 0)), 0);
  EXPECT_EQ(countInPen(picture, RGB(255, 255, 255)), 0);
}

// Pixels that are not white.
size_t inkedPixels(const std::vector<unsigned int>& pixels) {
  // The mask drops the top byte, so only the three colour bytes decide.
  return static_cast<size_t>(std::count_if(
      pixels.begin(), pixels.end(), [](unsigned int p) { return (p & 0xFFFFFF) != 0xFFFFFF; }));
}

// The x labels stand below 300 and the y labels left of 0: the picture's frame holds them whole.
TEST_F(Picture, FrameHoldsEveryLabelWhole) {
  createPlot(1000, 800);
  loadSlot(0, {{3850, 0.2f}, {4550, 0.9f}}, "a.dat");
  theWorkspace.legendOn = 1;
  theWorkspace.symbolsOn = 1;
  copyPlotToClipboard(plot_);
  const DisplayList picture = platform_testing::clipboardPicture();
  // These two labels reach outside the 400 x 300 layout; without them the comparison below would
  // prove nothing about cutting.
  ASSERT_GE(indexOfText(picture, "3800"), 0);
  ASSERT_GE(indexOfText(picture, "0.9"), 0);

  const std::vector<unsigned char> png = platform_testing::clipboardPng();
  // 24 bytes reach to the end of the height field, the last one read here: the chunk type is at
  // 12, the width at 16 and the height at 20.
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
  int width = 0, height = 0;
  const std::vector<unsigned int> pixels = platform_testing::decodePng(png, width, height);
  EXPECT_EQ(pngNumber(png, 16), unsigned(width));
  EXPECT_EQ(pngNumber(png, 20), unsigned(height));

  // The same picture drawn far inside a large canvas, where nothing can be cut, inks exactly as
  // many pixels as the clipboard's PNG.
  constexpr int kMargin = 300;
  // Works on a copy, since the recorded commands are shifted in place. Both coordinate pairs move
  // by the same margin, so shapes and sizes stay as they were.
  DisplayList roomy = picture;
  roomy.width += 2 * kMargin;
  roomy.height += 2 * kMargin;
  for (DrawCommand& command : roomy.commands) {
    command.x1 += kMargin;
    command.y1 += kMargin;
    command.x2 += kMargin;
    command.y2 += kMargin;
  }
  const size_t whole = inkedPixels(platform_testing::renderPixels(roomy, RGB(255, 255, 255)));
  // Two blank images would also have equal counts.
  EXPECT_GT(whole, 0u);
  EXPECT_EQ(inkedPixels(pixels), whole);
  // The SVG has the frame's size, and its view box starts left of and above the layout's 0.
  const std::string svg = platform_testing::clipboardSvg();
  EXPECT_NE(svg.find("<svg width=\"" + std::to_string(width) + "\" height=\"" +
                     std::to_string(height) + "\""),
            std::string::npos);
  const size_t box = svg.find("viewBox=\"");
  ASSERT_NE(box, std::string::npos);
  int boxLeft = 0, boxTop = 0, boxWidth = 0, boxHeight = 0;
  ASSERT_EQ(std::sscanf(svg.c_str() + box, "viewBox=\"%d %d %d %d\"", &boxLeft, &boxTop, &boxWidth,
                        &boxHeight),
            4);
  EXPECT_LT(boxLeft, 0) << "the y labels reach left of 0";
  EXPECT_GT(boxTop + boxHeight, 300) << "the x labels reach below 300";
  EXPECT_EQ(boxWidth, width);
  EXPECT_EQ(boxHeight, height);
}

TEST_F(Picture, ScreenPaintFollowsTheCopy) {
  createPlot(1000, 800);
  theWorkspace.whiteOnBlack = 1;
  copyPlotToClipboard(plot_);
  // The copy itself records only the picture. The screen's repaint waits in the queue and has to
  // run before the last paint and the plot size are those of the window again.
  platform_testing::runUntilIdle();
  const DisplayList& screen = platform_testing::lastPaint(plot_);
  EXPECT_EQ(thePlotState.plotWidth, 1000);
  EXPECT_EQ(thePlotState.plotHeight, 800);
  ASSERT_FALSE(screen.commands.empty());
  // The background fill has to be the first command, or it would cover what was drawn before it.
  EXPECT_EQ(screen.commands.front().brush, BrushKind::Black) << "the black screen is back";
  // No pointer has moved yet, so the wavelength is still 0, padded to the width of a value such as
  // 4200.0.
  EXPECT_GE(indexOfText(screen, "WL:    0.0"), 0);
}

TEST_F(Picture, CatalogueLayerIsRecordedAtThePictureSize) {
  // Static, so that the lambda can write to it without a capture.
  static std::vector<int> size;
  setCatalogueLayer([](HDC, int width, int height, int) { size = {width, height}; });
  createPlot(1000, 800);
  theWorkspace.lineOverlayOn = 1;
  copyPlotToClipboard(plot_);
  EXPECT_EQ(size, (std::vector<int>{400, 300}));
}

}  // namespace
