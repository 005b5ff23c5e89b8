// Start-up and shutdown of the real main window: the line catalogue of the start directory, the
// overlay it lays over the plot, and the settings written at shutdown and found at the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "lines/line_catalogue.h"
#include "tests/app/main_window_fixture.h"

namespace fs = std::filesystem;

namespace {

// Runs the main window through creation and destruction in a scratch folder and checks what passes
// between runs through korva.ini and linedata.dat. Creation reads both files from the current
// directory, and destruction writes the settings, so a test destroys the window before it reads
// the settings file and creates another to see them taken up. The first group starts in an empty
// folder; the second puts a catalogue and settings there beforehand and also follows the chosen
// line class into the plot's recorded drawing commands.
std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

using StartWithoutFiles = MainWindowTest;

TEST_F(StartWithoutFiles, ReportsTheMissingCatalogueAndStartsWithStartValues) {
  ASSERT_EQ(startMessageBoxes.size(), 1u);
  // rfind with position 0 can match only at the very start, so a result of 0 means the text begins
  // with this.
  EXPECT_EQ(startMessageBoxes[0].text.rfind("Error opening line data file linedata.dat\n", 0), 0u)
      << startMessageBoxes[0].text;
  EXPECT_NE(startMessageBoxes[0].text.find(startDirectory.filename().string()), std::string::npos)
      << "names the folder it looked in";
  EXPECT_EQ(startMessageBoxes[0].caption, "File error!");
  EXPECT_EQ(startMessageBoxes[0].owner, mainWindow);
  EXPECT_EQ(theLineCatalogue.classCount, 0);
  // Without a settings file a path is one blank, not empty; the same blank is written back as a
  // line of its own in the settings test below.
  EXPECT_STREQ(theWorkspace.dataPath, " ");
  EXPECT_STREQ(theWorkspace.standardsPath, " ");
}

TEST_F(StartWithoutFiles, SettingsChangedInOneRunAreFoundAtTheNextStart) {
  // Each command flips a flag. Colour is on at the start, so it ends as FALSE while the other two
  // end as TRUE.
  command(214);  // "W on B"
  command(215);  // "Color"
  command(224);  // "Full Width"
  platform_testing::runUntilIdle();
  // The settings are written during destruction, so the file is complete when this returns.
  DestroyWindow(mainWindow);
  EXPECT_EQ(readWhole(startDirectory / "korva.ini"),
            "data path:\n \nstandards path:\n \nwob: TRUE\ncolor: FALSE\nfull width: TRUE\n"
            "offset: 0.000000\n");

  mainWindow = createMainWindow(GetModuleHandleA(nullptr), SW_SHOWNORMAL);
  ASSERT_NE(mainWindow, nullptr);
  platform_testing::runUntilIdle();
  EXPECT_EQ(theWorkspace.whiteOnBlack, 1);
  EXPECT_EQ(theWorkspace.colorOn, 0);
  EXPECT_EQ(theWorkspace.fullWidth, 1);
  const RECT plot = rectOf(theShell.plotWindow);
  EXPECT_EQ(plot.left, 0) << "the plot in its full-width place";
  EXPECT_EQ(plot.top, 100);
  // Slot 2 is empty, so its nudges (304 is 300 + 2 * 2) must stay hidden when the restored
  // full-width layout places the controls.
  EXPECT_FALSE(IsWindowVisible(control(300 + 2 * 2))) << "slot 2's \"+\" still hidden";
}

// Started in a folder whose path is longer than the start directory holds, the program still
// finds that folder at shutdown and keeps its settings there.
TEST_F(StartWithoutFiles, AStartFolderWithALongPathKeepsItsSettings) {
  // SetUp has already made a window; it has to go before the folder changes, or it would write its
  // settings into the deep folder.
  DestroyWindow(mainWindow);
  fs::path deep = startDirectory;
  while (deep.string().size() <= 300) deep /= std::string(60, 'd');
  // Each step added a separator and 60 letters: a path of 40 characters would grow through 101,
  // 162, 223 and 284 to 345, the first length above 300.
  fs::create_directories(deep);
  fs::current_path(deep);
  mainWindow = createMainWindow(GetModuleHandleA(nullptr), SW_SHOWNORMAL);
  ASSERT_NE(mainWindow, nullptr);
  platform_testing::runUntilIdle();
  EXPECT_STREQ(theWorkspace.startDirectory, "");
  command(214);  // "W on B"
  // Drops the start-up box about the missing catalogue, so the check below sees only what shutdown
  // reports.
  platform_testing::clearMessageBoxes();
  DestroyWindow(mainWindow);
  EXPECT_TRUE(platform_testing::messageBoxes().empty());
  EXPECT_NE(readWhole(deep / "korva.ini").find("wob: TRUE\n"), std::string::npos);
}

class StartInTheDemoWorkspace : public MainWindowTest {
 protected:
  // SetUp calls this after entering the scratch folder and before creating the window, so the very
  // first start finds both files.
  void prepareStart(const fs::path& directory) override {
    fs::copy_file(fs::path(KORVA_SOURCE_DIR) / "data/demo/linedata.dat",
                  directory / "linedata.dat");
    // The odd spacing is deliberate input: blanks around a path must survive, while the carriage
    // return before the line end must not. The colour and full-width lines are absent, so those
    // keep their start values.
    std::ofstream(directory / "korva.ini") << "data path:\n/spectra\nstandards path:\n"
                                              "  /standards  \r\nwob: FALSE\noffset: 0.5\n";
  }
};

TEST_F(StartInTheDemoWorkspace, ZephLaysTheChosenClassOverThePlotAndTakesItOffAgain) {
  EXPECT_TRUE(startMessageBoxes.empty());
  // The test picks the class at index 1, so at least two must have been read.
  ASSERT_GE(theLineCatalogue.classCount, 2);
  EXPECT_STREQ(theWorkspace.standardsPath, "  /standards  ");
  EXPECT_FLOAT_EQ(theWorkspace.stackOffset, 0.5f);

  // The dialog's items are numbered from 100 in catalogue order, so 101 selects class 1.
  platform_testing::answerDialog(101, IDOK);
  command(222);
  EXPECT_EQ(platform_testing::lastDialogItemText(100), theLineCatalogue.classes[0].name);
  EXPECT_EQ(theWorkspace.selectedClass, 1);
  EXPECT_EQ(theWorkspace.lineOverlayOn, 1);
  platform_testing::runUntilIdle();
  const LineClass& chosen = theLineCatalogue.classes[1];
  int labelsDrawn = 0;
  for (const DrawCommand& c : platform_testing::lastPaint(theShell.plotWindow).commands) {
    // The comparison adds 1 for each text command that draws the class's first label.
    labelsDrawn += c.op == DrawOp::Text && c.text == chosen.lines[0].lineLabel;
  }
  EXPECT_GT(labelsDrawn, 0) << chosen.name;

  // The second press switches the overlay off without a dialog, so no answer is queued.
  command(222);
  EXPECT_EQ(theWorkspace.lineOverlayOn, 0);
  platform_testing::runUntilIdle();
  for (const DrawCommand& c : platform_testing::lastPaint(theShell.plotWindow).commands) {
    EXPECT_NE(c.text, chosen.lines[0].lineLabel);
  }
  DestroyWindow(mainWindow);
  // The whole file is compared: the absent settings now appear with their start values, and the
  // offset 0.5 is written with six decimals.
  EXPECT_EQ(readWhole(startDirectory / "korva.ini"),
            "data path:\n/spectra\nstandards path:\n  /standards  \nwob: FALSE\ncolor: TRUE\n"
            "full width: FALSE\noffset: 0.500000\n");
}

TEST_F(StartInTheDemoWorkspace, RightPressInThePlotShowsTheHelpOfTheClassOnlyWithoutRectification) {
  platform_testing::mouseRightDown(theShell.plotWindow, 300, 200);
  EXPECT_TRUE(platform_testing::messageBoxes().empty()) << "overlay off";
  platform_testing::answerDialog(100, IDOK);
  command(222);
  platform_testing::mouseRightDown(theShell.plotWindow, 300, 200);
  // Only the second right press, made with the overlay on, may have shown a box.
  ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);
  EXPECT_EQ(platform_testing::messageBoxes()[0].caption, "Zephyrine");
  EXPECT_EQ(
      platform_testing::messageBoxes()[0].text.rfind(theLineCatalogue.classes[0].helpLines[0], 0),
      0u);
  EXPECT_EQ(platform_testing::messageBoxes()[0].owner, theShell.plotWindow);
  // Set directly in the workspace; the overlay stays on, so only this mode can hold the help back,
  // and the count stays at 1.
  theWorkspace.rectifyMode = 1;
  platform_testing::mouseRightDown(theShell.plotWindow, 300, 200);
  EXPECT_EQ(platform_testing::messageBoxes().size(), 1u) << "no help while rectifying";
}

}  // namespace
