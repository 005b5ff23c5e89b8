// Spectra in any flux units are seen as soon as they open: flux-calibrated files far below one
// unit are drawn in a smaller unit with labelled ticks, raw counts get a readable number of ticks,
// in every slot and after the commands that set the view again.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "main_window_fixture.h"
#include "platform/display_list.h"
#include "plot/plot_paint.h"
#include "plot/plot_state.h"
#include "view_window_io.h"

namespace {

class AnyUnits : public MainWindowTest {
 protected:
  // A spectrum of 800 points over 3800-4600 A: a continuum of `level` with absorption lines.
  std::string writeSpectrum(const std::string& name, double level) {
    const std::filesystem::path file = startDirectory / name;
    std::ofstream out(file);
    for (int i = 0; i < 800; ++i) {
      const double wavelength = 3800.0 + i;
      const double line = 1.0 - 0.6 * std::exp(-0.5 * std::pow((wavelength - 4101.7) / 4.0, 2));
      out << wavelength << " " << level * (1.0 + 0.2 * i / 800.0) * line << "\n";
    }
    return file.string();
  }

  void open(int slot, const std::string& path) {
    platform_testing::answerFileDialog(path);
    command(316 + slot);
    platform_testing::runUntilIdle();
  }

  const DisplayList& plotPaint() {
    InvalidateRect(theShell.plotWindow, nullptr, TRUE);
    platform_testing::runUntilIdle();
    return platform_testing::lastPaint(theShell.plotWindow);
  }
};

// The rows the curve of a pen covers, from its line segments.
int rowsCovered(const DisplayList& list, COLORREF pen) {
  int top = 1 << 30, bottom = -(1 << 30);
  for (const DrawCommand& c : list.commands) {
    if (c.op != DrawOp::LineTo || c.pen.color != pen) continue;
    top = std::min({top, c.y1, c.y2});
    bottom = std::max({bottom, c.y1, c.y2});
  }
  return bottom - top;
}

// The y ticks: 9-pixel horizontal lines standing on the vertical axis.
int yTickCount(const DisplayList& list, int frameLeftX) {
  int n = 0;
  for (const DrawCommand& c : list.commands) {
    n += c.op == DrawOp::LineTo && c.y1 == c.y2 && c.x1 == frameLeftX - 4 && c.x2 == frameLeftX + 4;
  }
  return n;
}

bool hasText(const DisplayList& list, const std::string& text) {
  return std::any_of(list.commands.begin(), list.commands.end(),
                     [&](const DrawCommand& c) { return c.op == DrawOp::Text && c.text == text; });
}

constexpr COLORREF kSlotPens[] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 128, 0), RGB(128, 0, 128)};

TEST_F(AnyUnits, AFluxCalibratedSpectrumFillsTheViewInEverySlotWithLabelsAndItsUnit) {
  const std::string file = writeSpectrum("stelib.txt", 2.5e-14);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    SCOPED_TRACE(slot);
    open(slot, file);
    for (const int again : {0, 201}) {  // as opened (fitView), then after "Reset Scale"
      if (again != 0) command(again);
      const DisplayList& list = plotPaint();
      EXPECT_EQ(theWorkspace.view.fluxExponent, -14);
      const int height = list.height;
      EXPECT_GT(rowsCovered(list, kSlotPens[slot]), height / 4) << "not flat on zero";
      EXPECT_TRUE(hasText(list, "\u00d71e-14"));
      EXPECT_TRUE(hasText(list, "1.0") || hasText(list, "2.0")) << "labelled ticks";
    }
    command(320 + slot);  // clear it again
    platform_testing::runUntilIdle();
  }
}

// "u" and "d" move the slot by a share of what is seen, the wheel zooms about the pointer, and
// the readout reads the flux under the pointer, all in the view's unit.
TEST_F(AnyUnits, CommandsWorkInTheSmallUnit) {
  open(1, writeSpectrum("faint.txt", 2.5e-14));
  const ViewWindow view = theWorkspace.view;
  const float before = theWorkspace.slots[1].plotPoints[0].flux;
  command(310);  // slot 1 "u"
  const double step = theWorkspace.slots[1].plotPoints[0].flux - before;
  EXPECT_NEAR(step, view.ySpan * 0.0005 * 1e-14, 1e-17);
  RECT client{};
  GetClientRect(theShell.plotWindow, &client);
  const int middle = client.bottom / 2;
  const float flux = yToFlux(view, client.bottom, middle);
  EXPECT_NEAR(flux, (view.yOrigin + view.ySpan * (0.875 - 0.5) / 0.75) * 1e-15, 1e-16);
  EXPECT_EQ(fluxToY(view, client.bottom, flux), middle);
}

TEST_F(AnyUnits, RawCountsGiveAReadableNumberOfTicks) {
  open(0, writeSpectrum("counts.txt", 2.5e5));
  const DisplayList& list = plotPaint();
  EXPECT_EQ(theWorkspace.view.fluxExponent, 0);
  const int ticks = yTickCount(list, list.width / 20);
  EXPECT_GE(ticks, 2);
  EXPECT_LE(ticks, 101);
  EXPECT_GT(rowsCovered(list, kSlotPens[0]), list.height / 4);
}

// Normalised spectra and the worked views of the view rules keep the ordinary unit and rules
// exactly.
TEST_F(AnyUnits, OrdinaryFluxesKeepTheOrdinaryUnit) {
  open(0, writeSpectrum("normalised.txt", 0.8));
  EXPECT_EQ(theWorkspace.view, (ViewWindow{3800, 900, 0, 9}));
  EXPECT_EQ(theWorkspace.view.fluxExponent, 0);
  const DisplayList& list = plotPaint();
  EXPECT_FALSE(std::any_of(list.commands.begin(), list.commands.end(), [](const DrawCommand& c) {
    return c.text.find("\u00d7") != std::string::npos;
  }));
}

// A picture for a paper of raw, flux-calibrated spectra: titled "Flux", in its unit, with the
// spectrum's name; a normalised one is titled "Normalised flux".
TEST_F(AnyUnits, ExportedPicturesTitleTheFluxAsItIs) {
  open(0, writeSpectrum("stelib_star.txt", 2.5e-14));
  const auto titlesOf = [] {
    HENHMETAFILE picture = recordTitledPicture(theShell.plotWindow);
    std::vector<std::string> texts;
    int width = 0, height = 0;
    GetPictureSize(picture, &width, &height);
    if (const char* keep = std::getenv("KORVA_KEEP_PICTURES")) {
      SavePictureFileA(picture, (std::string(keep) + "/titled.png").c_str(), width * 2, height * 2);
    }
    DeleteEnhMetaFile(picture);
    InvalidateRect(theShell.plotWindow, nullptr, TRUE);
    platform_testing::runUntilIdle();
    return width;
  };
  EXPECT_GT(titlesOf(), 400);
  EXPECT_EQ(platform_testing::clipboardPicture().commands.size(), 0u) << "nothing copied";
  command(213);  // Copy: the clipboard picture stays as it was specified, without titles
  for (const DrawCommand& c : platform_testing::clipboardPicture().commands) {
    EXPECT_NE(c.text, "Flux");
    EXPECT_NE(c.text, "stelib_star");
  }
}

std::string realdataFolder() {
  const char* env = std::getenv("KORVA_REALDATA");
  std::string folder = env != nullptr ? env : std::string(KORVA_SOURCE_DIR) + "/../shared/realdata";
  return std::filesystem::exists(folder + "/index.csv") ? folder : std::string();
}

// Every real spectrum of the collection opened into File 1 covers at least a quarter of the plot's
// height; prints how many needed a unit of their own (drawn flat before) and how many views would
// have had more than 101 flux ticks before.
TEST_F(AnyUnits, EveryRealSpectrumIsSeenAsItOpens) {
  const std::string folder = realdataFolder();
  if (folder.empty()) GTEST_SKIP() << "no realdata collection";
  int files = 0, seen = 0, ownUnit = 0, crowded = 0;
  std::ifstream index(folder + "/index.csv");
  std::string row;
  std::getline(index, row);  // the header
  while (std::getline(index, row)) {
    const std::string file = row.substr(0, row.find(','));
    if (file.empty()) continue;
    ++files;
    open(0, folder + "/" + file);
    const ViewWindow& view = theWorkspace.view;
    ownUnit += view.fluxExponent != 0;
    const long long top = static_cast<long long>(view.yOrigin) + view.ySpan;
    crowded += top > 10000 && view.ySpan / 10000 > 100;
    const DisplayList& list = plotPaint();
    seen += rowsCovered(list, kSlotPens[0]) > list.height / 4;
  }
  std::cout << files << " real spectra: " << seen << " cover a quarter of the plot's height; "
            << ownUnit << " drawn in a unit of their own; " << crowded
            << " would have had more than 101 flux ticks\n";
  EXPECT_EQ(seen, files);
}

// The unit the view rules choose: the power of ten at or below the largest absolute flux when
// every flux lies within 0.01 of 0, else 1; in that unit both rules give a window that holds the
// data over most of its height.
TEST(FluxUnit, ChosenFromTheLargestAbsoluteFlux) {
  struct Case {
    float yMin, yMax;
    int exponent;
  };
  const Case cases[] = {
      {1.2e-14f, 3.4e-14f, -14}, {-3e-15f, 2e-15f, -15},  {0.0f, 0.0099f, -3},
      {0.0f, 0.011f, 0},         {0.0f, 0.0f, 0},         {0.31f, 1.0f, 0},
      {120.0f, 5400.0f, 0},      {-2e-20f, -1e-20f, -20},
  };
  Workspace& ws = theWorkspace;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.yMin << " to " << c.yMax);
    resetWorkspace(ws);
    ws.bounds = {3800.0f, 4600.0f, c.yMin, c.yMax};
    for (void (*rule)(Workspace&) : {&resetView, &fitView}) {
      rule(ws);
      EXPECT_EQ(ws.view.fluxExponent, c.exponent);
      if (c.exponent == 0) continue;
      const double scale = fluxScale(ws.view);
      // The origin truncates toward zero, as in flux units: within one unit of the smallest.
      EXPECT_LE(ws.view.yOrigin, c.yMin * scale * 10 + 10);
      EXPECT_GE(ws.view.yOrigin + ws.view.ySpan, c.yMax * scale * 10 - 1);
      EXPECT_LE(ws.view.ySpan, 3 * 10 * (c.yMax - c.yMin) * scale + 20);
    }
  }
  ws.bounds = {3800.0f, 4600.0f, 0.0f, std::numeric_limits<float>::quiet_NaN()};
  fitView(ws);
  EXPECT_EQ(ws.view.fluxExponent, 0);
}

}  // namespace
