// Line measurement in the window: key E, two clicks at the continuum, the result box and the
// row in the workspace's measurements.tsv; and the table's own rules.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "app/key_table.h"
#include "app/measurement_table.h"
#include "main_window_fixture.h"
#include "plot/plot_state.h"
#include "workspace/command_ids.h"
#include "workspace/slot_commands.h"

namespace {

std::string readAll(const std::filesystem::path& path) {
  std::ifstream file(path);
  return std::string((std::istreambuf_iterator<char>(file)), {});
}

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) out.push_back(field);
  return out;
}

class LineMeasureWindow : public MainWindowTest {
 protected:
  // File 1 a G2 V star, File 2 an A0 V star.
  void openTwo() {
    platform_testing::answerFileDialog(demoSpectrum("g2v_demo.txt"));
    command(slotButtonId(0, 4));
    platform_testing::answerFileDialog(demoSpectrum("a0v_demo.txt"));
    command(slotButtonId(1, 4));
    platform_testing::runUntilIdle();
  }

  void key(UINT virtualKey, platform_testing::Modifiers held = {}) {
    platform_testing::pressKey(mainWindow, virtualKey, held);
    platform_testing::runUntilIdle();
  }

  // A click in the plot on slot `slot`'s curve at a wavelength.
  void clickOnCurve(int slot, double wavelengthAngstrom) {
    RECT client{};
    GetClientRect(theShell.plotWindow, &client);
    const int x = wavelengthToX(theWorkspace.view, client.right, wavelengthAngstrom);
    const SpectrumSlot& s = theWorkspace.slots[slot];
    const double w = xToWavelength(theWorkspace.view, client.right, x);
    float flux = s.plotPoints[0].flux;
    for (int j = 0; j < s.pointCount && s.plotPoints[j].wavelength <= w; ++j) {
      flux = s.plotPoints[j].flux;
    }
    platform_testing::mouseLeftDown(theShell.plotWindow, x,
                                    fluxToY(theWorkspace.view, client.bottom, flux));
    platform_testing::mouseLeftUp(theShell.plotWindow, x,
                                  fluxToY(theWorkspace.view, client.bottom, flux));
    platform_testing::runUntilIdle();
  }

  std::filesystem::path table() const { return startDirectory / kMeasurementTableName; }
};

TEST_F(LineMeasureWindow, TwoClicksMeasureTheNearestCurveAndAddARow) {
  openTwo();
  theWorkspace.stackOffset = 1.0f;
  command(kResetScale);  // File 1 stacked above File 2: the clicks tell them apart
  command(kRectify);     // the measurement's clicks must not become continuum points
  const int continuumPoints = theWorkspace.continuum.count;
  for (int round = 1; round <= 2; ++round) {
    key('E');
    EXPECT_EQ(platform_testing::currentCursor(), IDC_CROSS);
    clickOnCurve(1, 4290.0);
    clickOnCurve(1, 4390.0);
    EXPECT_EQ(platform_testing::currentCursor(), IDC_ARROW);
  }
  EXPECT_EQ(theWorkspace.continuum.count, continuumPoints);
  const auto& boxes = platform_testing::messageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "Line measurement");
  EXPECT_EQ(boxes[0].text.rfind("File 2 (a0v_demo.txt)", 0), 0u) << boxes[0].text;
  EXPECT_NE(boxes[0].text.find("Equivalent width: "), std::string::npos);

  const std::string text = readAll(table());
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u) << text;  // the header once, then a row for each measurement
  EXPECT_EQ(lines[0] + "\n", kMeasurementTableHeader);
  EXPECT_EQ(lines[1], lines[2]);
  const std::vector<std::string> row = fields(lines[1]);
  ASSERT_EQ(row.size(), 9u);
  EXPECT_EQ(row[0], demoSpectrum("a0v_demo.txt"));
  EXPECT_EQ(row[1], "2");
  // The spectrum's own fluxes are measured, not the stacked ones: the same as File 2 alone.
  const SpectrumSlot& slot = theWorkspace.slots[1];
  const auto expected =
      measureLine(std::span(slot.sourcePoints, static_cast<std::size_t>(slot.pointCount)),
                  std::stod(row[2]), std::stod(row[3]));
  ASSERT_TRUE(expected.has_value());
  EXPECT_NEAR(std::stod(row[2]), 4290.0, 2.0);
  EXPECT_NEAR(std::stod(row[3]), 4390.0, 2.0);
  EXPECT_NEAR(std::stod(row[4]), expected->centreAngstrom, 1e-3);
  EXPECT_NEAR(std::stod(row[5]), expected->equivalentWidthAngstrom, 1e-3);
  EXPECT_NEAR(std::stod(row[6]), expected->fwhmAngstrom, 1e-3);
  // The marks stand in the table to 0.001 A: the figures from them agree to about that.
  EXPECT_NEAR(std::stod(row[7]), expected->lineFlux, 1e-4 * std::abs(expected->lineFlux));
  EXPECT_NEAR(std::stod(row[8]), expected->continuumAtCentre, 1e-5);
}

TEST_F(LineMeasureWindow, EscapeCancelsAndLaterClicksAreThePlotsAgain) {
  openTwo();
  command(kNormalize);
  key('E');
  clickOnCurve(0, 4290.0);
  key(VK_ESCAPE);
  EXPECT_EQ(platform_testing::currentCursor(), IDC_ARROW);
  const int picked = theWorkspace.normalizeIndex;
  clickOnCurve(0, 4390.0);  // a normalisation pick again
  EXPECT_NE(theWorkspace.normalizeIndex, picked);
  EXPECT_TRUE(platform_testing::messageBoxes().empty());
  EXPECT_FALSE(std::filesystem::exists(table()));
}

TEST_F(LineMeasureWindow, WhatCannotBeMeasuredIsSaidAndNothingIsWritten) {
  key('E');  // nothing open
  ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);
  EXPECT_EQ(platform_testing::messageBoxes()[0].text,
            "There is no spectrum to measure: open one first.");
  openTwo();
  key('E');
  clickOnCurve(1, 4300.0);
  clickOnCurve(1, 4300.5);  // no sample between the marks
  ASSERT_EQ(platform_testing::messageBoxes().size(), 2u);
  EXPECT_EQ(platform_testing::messageBoxes()[1].text.rfind("Nothing was measured in File 2. The "
                                                           "marks are too close",
                                                           0),
            0u)
      << platform_testing::messageBoxes()[1].text;
  EXPECT_FALSE(std::filesystem::exists(table()));
  // A table that is not a file is left alone, and the box says the row was not added.
  std::filesystem::create_directory(table());
  key('E');
  clickOnCurve(1, 4290.0);
  clickOnCurve(1, 4390.0);
  ASSERT_EQ(platform_testing::messageBoxes().size(), 3u);
  EXPECT_NE(platform_testing::messageBoxes()[2].text.find("could not be added"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(table()));
}

TEST(MeasurementTable, RowsAreAddedWithoutLosingAny) {
  ScratchDir scratch("korva-table");
  const std::string path = (scratch / kMeasurementTableName).string();
  const LineMeasurement line{4290, 4390, 0.9, 1.1, 4340.25, 1e-15, 12.5, 20.25, -12.5e-15};
  const std::string row = measurementRow("a\tb\nc.txt", 3, line);
  EXPECT_EQ(row, "a b c.txt\t3\t4290.000\t4390.000\t4340.250\t12.5000\t20.250\t-1.25e-14\t1e-15\n");
  std::string why;
  struct Case {
    const char* name;
    const char* before;  // nullptr: no file
    std::string after;
  } const cases[] = {
      {"a new table gets the header", nullptr, kMeasurementTableHeader + row},
      {"an empty table gets the header", "", kMeasurementTableHeader + row},
      {"a last row without its line end keeps it", "file\tslot\nx\t1", "file\tslot\nx\t1\n" + row},
      {"rows are kept", "h\nr1\n", "h\nr1\n" + row},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(path);
    if (c.before != nullptr) std::ofstream(path) << c.before;
    EXPECT_TRUE(appendMeasurementRow(path, row, why)) << c.name << ": " << why;
    EXPECT_EQ(readAll(path), c.after) << c.name;
  }
  // A table that cannot be replaced keeps its rows, and the reason is given.
  if (geteuid() == 0) return;  // permissions do not stop the superuser
  chmod(path.c_str(), 0444);
  why.clear();
  EXPECT_FALSE(appendMeasurementRow(path, row, why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(readAll(path), "h\nr1\n" + row);
}

// The real spectra beside the source tree, or where KORVA_REALDATA points.
std::filesystem::path realData() {
  const char* set = std::getenv("KORVA_REALDATA");
  return set != nullptr ? std::filesystem::path(set)
                        : std::filesystem::path(KORVA_SOURCE_DIR) / ".." / "shared" / "realdata";
}

// H gamma measured in the window, E and two clicks, on every real spectrum of the index with
// marks at 4319 and 4361 A (inside the wings of the broadest lines, clear of the G band):
// its equivalent width must follow the temperature classes as the Balmer lines do, strongest
// in the A stars. Prints the median of each class.
TEST_F(LineMeasureWindow, RealHGammaFollowsTheTemperatureClasses) {
  std::ifstream index(realData() / "index.csv");
  if (!index) GTEST_SKIP() << "no real spectra at " << realData();
  std::map<std::string, std::vector<double>> widths;  // by temperature class
  std::string line;
  std::getline(index, line);
  while (std::getline(index, line)) {
    const std::vector<std::string> column = [&] {
      std::vector<std::string> out;
      std::stringstream in(line);
      for (std::string field; std::getline(in, field, ',');) out.push_back(field);
      return out;
    }();
    if (column.size() < 5) continue;
    platform_testing::answerFileDialog((realData() / column[0]).string());
    command(slotButtonId(1, 4));
    platform_testing::runUntilIdle();
    platform_testing::clearMessageBoxes();
    std::filesystem::remove(table());
    key('E');
    clickOnCurve(1, 4319.0);
    clickOnCurve(1, 4361.0);
    const std::string text = readAll(table());
    const std::size_t row = text.find('\n');
    if (row == std::string::npos || row + 1 >= text.size()) continue;  // said why in its box
    widths[column[4]].push_back(std::stod(fields(text.substr(row + 1))[5]));
  }
  std::map<std::string, double> median;
  for (auto& [typeClass, values] : widths) {
    std::sort(values.begin(), values.end());
    median[typeClass] = values[values.size() / 2];
    std::printf("H gamma EW, class %s: median %.2f A over %zu spectra\n", typeClass.c_str(),
                median[typeClass], values.size());
  }
  for (const char* typeClass : {"B", "A", "F", "G", "K", "M"}) {
    ASSERT_TRUE(median.count(typeClass)) << typeClass;
  }
  // The Balmer maximum at A; toward G and K the window holds more metal lines than H gamma, so
  // only the M stars, whose bands fill it, stand clearly below.
  EXPECT_GT(median["A"], median["B"]);
  EXPECT_GT(median["A"], median["F"]);
  EXPECT_GT(median["F"], median["G"]);
  EXPECT_GT(median["K"], median["M"] + 1.0);
}

}  // namespace
