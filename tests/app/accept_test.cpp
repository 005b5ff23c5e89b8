// Normalising and rectifying "File 1" and saving the result, and the mouse zoom, driven through
// the main window as a user would: buttons, clicks in the plot and the scripted save dialog.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plot/plot_state.h"
#include "tests/app/main_window_fixture.h"
#include "tests/app/view_window_io.h"
#include "tests/support/file_dialog_request.h"
#include "workspace/spectrum_file.h"

namespace fs = std::filesystem;

namespace {

class Accept : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    std::string pattern = (fs::temp_directory_path() / "korva-accept-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    platform_testing::answerFileDialog(demoSpectrum("a0v_demo.txt"));
    command(316);
    ASSERT_EQ(theWorkspace.slots[0].loaded, 1);
    platform_testing::runUntilIdle();  // the plot's size comes from its paint
  }
  void TearDown() override {
    fs::remove_all(dir);
    MainWindowTest::TearDown();
  }

  // The pixel of slot 0's point `index`, as marks and hit tests map it.
  POINT pixelOf(int index) const {
    const SpectrumPoint p = theWorkspace.slots[0].plotPoints[index];
    return {wavelengthToX(theWorkspace.view, thePlotState.plotWidth, p.wavelength),
            fluxToY(theWorkspace.view, thePlotState.plotHeight, p.flux)};
  }

  static std::string contentsOf(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir;
};

TEST_F(Accept, NormaliseToAClickedPointAndSaveIt) {
  command(202);
  const int peak = theWorkspace.normalizeIndex;
  const float peakFlux = theWorkspace.normalizeLevel;
  // The first point is low in the plot: pick it instead of the peak.
  const POINT first = pixelOf(0);
  platform_testing::mouseLeftDown(theShell.plotWindow, first.x, first.y);
  ASSERT_EQ(theWorkspace.normalizeIndex, 0);
  const float level = theWorkspace.slots[0].plotPoints[0].flux;
  EXPECT_EQ(theWorkspace.normalizeLevel, level);

  platform_testing::answerFileDialog((dir / "normalised").string());
  command(204);
  EXPECT_EQ(theWorkspace.normalizeMode, 0);
  EXPECT_FLOAT_EQ(theWorkspace.slots[0].plotPoints[0].flux, 1.0f);
  EXPECT_FLOAT_EQ(theWorkspace.slots[0].plotPoints[peak].flux, peakFlux / level);
  EXPECT_FLOAT_EQ(theWorkspace.bounds.yMax, peakFlux / level);

  // Saved with ".out" appended, "%8.2f %f" lines, read back into another slot.
  const fs::path saved = dir / "normalised.out";
  ASSERT_TRUE(fs::exists(saved));
  std::istringstream lines(contentsOf(saved));
  std::string line;
  std::getline(lines, line);
  char expected[64];
  std::snprintf(expected, sizeof expected, "%8.2f %f",
                static_cast<double>(theWorkspace.slots[0].plotPoints[0].wavelength), 1.0);
  EXPECT_EQ(line, expected);
  platform_testing::answerFileDialog(saved.string());
  command(319);
  ASSERT_EQ(theWorkspace.slots[3].pointCount, theWorkspace.slots[0].pointCount);
  EXPECT_FLOAT_EQ(theWorkspace.slots[3].sourcePoints[0].flux, 1.0f);
  EXPECT_TRUE(platform_testing::messageBoxes().empty());
}

TEST_F(Accept, UneditedNormalisationPutsThePeakAtOneAndFitsTheView) {
  command(202);
  const int peak = theWorkspace.normalizeIndex;
  const fs::path target = dir / "spectrum.out";
  std::ofstream(target) << "old contents\n";
  platform_testing::answerFileDialog(target.string());
  command(204);
  EXPECT_EQ(theWorkspace.slots[0].plotPoints[peak].flux, 1.0f);
  EXPECT_EQ(theWorkspace.view.yOrigin, 0);
  EXPECT_EQ(theWorkspace.view.ySpan, 10);
  const std::string text = contentsOf(target);
  EXPECT_EQ(text.find("old contents"), std::string::npos);  // replaced without a question
  EXPECT_NE(text.find(" 1.000000\n"), std::string::npos);
  // Nothing is pending any more: a second Accept shows no dialog and writes nothing.
  fs::remove(target);
  platform_testing::answerFileDialog(target.string());
  command(204);
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(Accept, CancelledSaveKeepsTheDivision) {
  command(202);
  const float level = theWorkspace.normalizeLevel;
  const float before = theWorkspace.slots[0].plotPoints[0].flux;
  platform_testing::cancelFileDialog();
  command(204);
  EXPECT_FLOAT_EQ(theWorkspace.slots[0].plotPoints[0].flux, before / level);
  EXPECT_EQ(theWorkspace.normalizeMode, 0);
  EXPECT_TRUE(fs::is_empty(dir));
  // "Reset Scale" brings back the fluxes as read.
  command(201);
  EXPECT_EQ(theWorkspace.slots[0].plotPoints[0].flux, before);
}

// Accept's request, owned by the main window, with a name left over in the buffer emptied.
TEST_F(Accept, SaveAsksTheDialogForAnyFileWithOutAsDefaultExtension) {
  command(202);
  std::snprintf(theShell.fileNameBuffer, sizeof theShell.fileNameBuffer, "%s", "left over");
  platform_testing::clearFileDialogs();
  platform_testing::cancelFileDialog();
  command(204);
  ASSERT_EQ(platform_testing::fileDialogs().size(), 1u);
  expectAllFilesDialogRequest(platform_testing::fileDialogs()[0], theShell.mainWindow, true);
}

TEST_F(Accept, UnwritableTargetsAreReportedAndLeftUntouched) {
  const fs::path directory = dir / "taken.out";
  fs::create_directory(directory);
  const fs::path inMissing = dir / "missing" / "spectrum.out";
  for (const fs::path& target : {directory, inMissing}) {
    platform_testing::clearMessageBoxes();
    command(202);
    ASSERT_EQ(theWorkspace.normalizeMode, 1);
    platform_testing::answerFileDialog(target.string());
    command(204);
    ASSERT_EQ(platform_testing::messageBoxes().size(), 1u) << target;
    EXPECT_EQ(platform_testing::messageBoxes()[0].caption, "Write Error!");
    EXPECT_EQ(platform_testing::messageBoxes()[0].owner, mainWindow);
  }
  EXPECT_TRUE(fs::is_directory(directory));
  EXPECT_TRUE(fs::is_empty(directory));
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(Accept, LevelOfZeroIsRefusedWithAReason) {
  command(202);
  theWorkspace.normalizeLevel = 0.0f;
  const float before = theWorkspace.slots[0].plotPoints[0].flux;
  platform_testing::answerFileDialog((dir / "never.out").string());
  command(204);
  EXPECT_EQ(theWorkspace.slots[0].plotPoints[0].flux, before);
  EXPECT_EQ(theWorkspace.normalizeMode, 1);  // still pending: another point can be picked
  ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);
  EXPECT_NE(platform_testing::messageBoxes()[0].text.find("not divided"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(Accept, RectifyAddAPointAndSave) {
  command(203);
  ASSERT_EQ(theWorkspace.rectifyMode, 1);
  const int built = theWorkspace.continuum.count;
  ASSERT_GE(built, 2);
  std::vector<float> continuumWavelengths(theWorkspace.continuum.wavelength,
                                          theWorkspace.continuum.wavelength + built);
  // A left click adds a point, a right click on it removes it again, another click adds one.
  const int x = thePlotState.plotWidth / 2;
  const int y = thePlotState.plotHeight / 4;
  platform_testing::mouseLeftDown(theShell.plotWindow, x, y);
  EXPECT_EQ(theWorkspace.continuum.count, built + 1);
  platform_testing::mouseRightDown(theShell.plotWindow, x, y);
  EXPECT_EQ(theWorkspace.continuum.count, built);
  command(203);
  command(203);  // rebuilt from slot 0: the edits are gone
  EXPECT_EQ(theWorkspace.continuum.count, built);

  platform_testing::answerFileDialog((dir / "rectified.txt").string());
  const ViewWindow view = theWorkspace.view;
  command(204);
  EXPECT_EQ(theWorkspace.rectifyMode, 0);
  EXPECT_EQ(theWorkspace.view, view);  // bounds and view stay
  const SpectrumSlot& slot = theWorkspace.slots[0];
  size_t k = 0;
  for (int i = 0; i < slot.pointCount && k < continuumWavelengths.size(); ++i) {
    if (slot.plotPoints[i].wavelength == continuumWavelengths[k]) {
      EXPECT_FLOAT_EQ(slot.plotPoints[i].flux, 1.0f);
      ++k;
    }
  }
  EXPECT_EQ(k, continuumWavelengths.size());
  EXPECT_TRUE(fs::exists(dir / "rectified.txt"));  // a name with an extension keeps it
}

TEST_F(Accept, AcceptWithAContinuumOfOnePointIsRefused) {
  command(203);
  theWorkspace.continuum.count = 1;
  const float before = theWorkspace.slots[0].plotPoints[10].flux;
  platform_testing::answerFileDialog((dir / "never.out").string());
  command(204);
  EXPECT_EQ(theWorkspace.slots[0].plotPoints[10].flux, before);
  EXPECT_EQ(theWorkspace.rectifyMode, 1);
  ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);
  EXPECT_NE(platform_testing::messageBoxes()[0].text.find("fewer than two points"),
            std::string::npos);
  EXPECT_TRUE(fs::is_empty(dir));
}

// The stacking offset only lifts File 1 in the plot: what is divided and saved is the spectrum
// itself. Fluxes in steps of 1/32 with a level and continuum of 2.0 make every lifted value and
// every quotient exact in float, so the two saves can be compared byte for byte.
TEST_F(Accept, SavedFileIsTheSameWhateverTheStackingOffset) {
  const fs::path steps = dir / "steps.txt";
  {
    std::ofstream out(steps);
    const float pattern[] = {2.0f, 1.75f, 1.0f, 1.5f, 1.875f};
    for (int i = 0; i < 40; ++i) out << 4000 + 10 * i << ' ' << pattern[i % 5] << '\n';
  }
  platform_testing::answerFileDialog(steps.string());
  command(316);
  platform_testing::answerFileDialog(demoSpectrum("a0v_demo.txt"));
  command(317);
  const auto saveAfterAccept = [&](int mode, float offset, const char* name) {
    theWorkspace.stackOffset = offset;
    command(201);  // restacked with the offset
    command(mode);
    platform_testing::answerFileDialog((dir / name).string());
    command(204);
    return contentsOf(dir / name);
  };
  for (const int mode : {202, 203}) {
    SCOPED_TRACE(mode);
    const std::string unstacked = saveAfterAccept(mode, 0.0f, "unstacked.out");
    EXPECT_NE(unstacked.find(" 4020.00 0.500000\n"), std::string::npos) << unstacked;
    EXPECT_EQ(saveAfterAccept(mode, 0.5f, "stacked.out"), unstacked);
    // Still drawn one offset above File 2: the divided peak stands at 1.0 + 0.5.
    EXPECT_EQ(theWorkspace.slots[0].plotPoints[0].flux, 1.5f);
    EXPECT_EQ(theWorkspace.slots[0].plotPoints[2].flux, 1.0f);
  }
  EXPECT_TRUE(platform_testing::messageBoxes().empty());
}

// The division is made before the dialog: a failed write must not be the end of the result.
TEST_F(Accept, FailedSaveOffersTheDialogAgainWithTheFailedName) {
  command(202);
  const fs::path missing = dir / "missing" / "spectrum.out";
  platform_testing::clearFileDialogs();
  platform_testing::answerFileDialog(missing.string());
  platform_testing::answerFileDialog((dir / "spectrum.out").string());
  command(204);
  ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);
  EXPECT_EQ(platform_testing::messageBoxes()[0].caption, "Write Error!");
  ASSERT_EQ(platform_testing::fileDialogs().size(), 2u);  // none after the save that worked
  EXPECT_EQ(platform_testing::fileDialogs()[1].initialName, missing.string());
  EXPECT_NE(contentsOf(dir / "spectrum.out").find(" 1.000000\n"), std::string::npos);
}

using MouseZoom = MainWindowTest;

TEST_F(MouseZoom, ArmedFromTheButtonAndDraggedOverThePlot) {
  platform_testing::runUntilIdle();
  const HWND plot = theShell.plotWindow;
  const int w = thePlotState.plotWidth;
  const int h = thePlotState.plotHeight;
  command(200);
  EXPECT_EQ(theWorkspace.mouseScaleState, 1);
  EXPECT_EQ(GetCapture(), plot);
  platform_testing::mouseMove(plot, w / 4, h / 4);
  platform_testing::mouseLeftDown(plot, w / 4, h / 4);
  EXPECT_EQ(platform_testing::currentCursor(), IDC_CROSS);
  EXPECT_EQ(theWorkspace.mouseScaleState, 2);
  // Pointer input over the main window goes to the plot while it holds the capture.
  platform_testing::mouseMove(mainWindow, 5, 5);
  EXPECT_EQ(thePlotState.bandCorner.x, truncToInt(0.05 * w));
  platform_testing::mouseMove(plot, 3 * w / 4, 3 * h / 4);
  platform_testing::runUntilIdle();
  bool bandDrawn = false;
  for (const DrawCommand& c : platform_testing::lastPaint(plot).commands) {
    bandDrawn |= c.op == DrawOp::Rectangle && c.x1 == w / 4 && c.x2 == 3 * w / 4;
  }
  EXPECT_TRUE(bandDrawn);
  platform_testing::mouseLeftDown(plot, 3 * w / 4, 3 * h / 4);
  EXPECT_EQ(theWorkspace.mouseScaleState, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(platform_testing::currentCursor(), IDC_ARROW);
  EXPECT_LT(theWorkspace.view.xSpan, 800);
}

TEST_F(MouseZoom, LeftReleaseOverTheMainWindowAdvancesTheState) {
  command(200);
  ReleaseCapture();  // another window took it
  const ViewWindow view = theWorkspace.view;
  platform_testing::mouseLeftUp(mainWindow, 5, 5);
  EXPECT_EQ(theWorkspace.mouseScaleState, 2);
  EXPECT_EQ(platform_testing::currentCursor(), IDC_CROSS);
  platform_testing::mouseLeftUp(mainWindow, 5, 5);
  EXPECT_EQ(theWorkspace.mouseScaleState, 0);
  EXPECT_EQ(platform_testing::currentCursor(), IDC_ARROW);
  EXPECT_EQ(theWorkspace.view, view);
}

}  // namespace
