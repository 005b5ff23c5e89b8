// The class chooser through scripted dialog answers, the overlay toggle and the help box.
#include "lines/class_chooser.h"

#include "lines/line_overlay.h"
#include "tests/lines/lines_fixture.h"

namespace {

using ClassChooser = LinesTest;

// A catalogue of `count` classes named "class 0" ...
void nameClasses(int count) {
  // setClass leaves classCount alone, so the count is set here. Class i gets a single line at
  // wavelength 4000 + i: class 3 of five is "class 3" with its line at 4003.
  theLineCatalogue.classCount = count;
  for (int i = 0; i < count; ++i) {
    setClass(theLineCatalogue, i, ("class " + std::to_string(i)).c_str(), {{4000 + i, "x"}});
  }
}

TEST_F(ClassChooser, AnUnnamedClassWithoutLinesIsChosenWithNothingToDrawOrRead) {
  HWND main = createWindow(800, 600);
  HWND plot = createWindow(650, 540);
  nameClasses(5);
  // classCount stays 5, so button 104 is still offered although its class has neither a name nor
  // lines.
  theLineCatalogue.classes[4] = LineClass{};  // read from the file, but empty
  // Paints still due from creating the windows are run first; otherwise they could raise the count
  // later and hide a toggle that repaints nothing.
  platform_testing::runUntilIdle();
  const int plotPaints = platform_testing::paintCount(plot);

  // The answer has to be queued before the toggle, because the dialog is modal and the call
  // returns only once it has ended.
  platform_testing::answerDialog(104, IDOK);
  toggleLineOverlay(theWorkspace, main, plot);
  EXPECT_EQ(theWorkspace.selectedClass, 4);
  EXPECT_EQ(theWorkspace.lineOverlayOn, 1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(platform_testing::lastDialogItemText(100 + i), "class " + std::to_string(i));
  }
  EXPECT_EQ(platform_testing::lastDialogItemText(104), "");
  platform_testing::runUntilIdle();
  EXPECT_GT(platform_testing::paintCount(plot), plotPaints) << "the plot is repainted";

  // paintWith makes the overlay the window's whole painting, so an empty command list means the
  // overlay itself drew nothing.
  EXPECT_TRUE(paintWith(plot, [](HDC dc, int w, int h) {
                drawLineOverlay(dc, w, h, theWorkspace.selectedClass);
              }).commands.empty());
  showLineClassHelp(plot);
  ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);
  EXPECT_EQ(platform_testing::messageBoxes()[0].text, "no input data");
  EXPECT_EQ(platform_testing::messageBoxes()[0].caption, "Zephyrine");
  EXPECT_EQ(platform_testing::messageBoxes()[0].owner, plot);
}

TEST_F(ClassChooser, ButtonsBeyondTheCatalogueAreNotOffered) {
  HWND main = createWindow(800, 600);
  for (int count : {0, 5, 19}) {
    nameClasses(count);
    // These are the first button past the catalogue and the last one of the dialog: 105 and 119
    // for five classes, 119 twice for nineteen.
    for (int id : {100 + count, 119}) {
      platform_testing::answerDialog(id, IDOK);
      EXPECT_EQ(chooseLineClass(main), -1) << id << " with " << count << " classes";
    }
  }
}

TEST_F(ClassChooser, NoChoiceLeavesTheOverlayOff) {
  HWND main = createWindow(800, 600);
  nameClasses(5);
  struct Case {
    const char* what;
    void (*script)();
  };
  const Case cases[] = {
      {"OK with nothing set", [] { platform_testing::answerDialog(0, IDOK); }},
      {"Cancel after setting a button", [] { platform_testing::answerDialog(102, IDCANCEL); }},
      {"Escape", [] { platform_testing::escapeDialog(); }},
  };
  for (const Case& c : cases) {
    // A stale selection is planted so that the -1 below must have been written by the toggle. The
    // overlay stays off after each case, so the next toggle opens the dialog again.
    theWorkspace.selectedClass = 3;
    c.script();
    toggleLineOverlay(theWorkspace, main, main);
    EXPECT_EQ(theWorkspace.selectedClass, -1) << c.what;
    EXPECT_EQ(theWorkspace.lineOverlayOn, 0) << c.what;
  }
}

TEST_F(ClassChooser, EveryOneOfTheTwentyClassesCanBeChosen) {
  HWND main = createWindow(800, 600);
  nameClasses(20);
  // A button's id less 100 is its class index, so 119 gives 19, the last of the twenty.
  for (int id : {100, 115, 116, 119}) {
    platform_testing::answerDialog(id, IDOK);
    EXPECT_EQ(chooseLineClass(main), id - 100);
  }
  EXPECT_EQ(platform_testing::lastDialogItemText(119), "class 19");
}

TEST_F(ClassChooser, ToggleTurnsAnOverlayOffWithoutTheDialog) {
  HWND main = createWindow(800, 600);
  nameClasses(5);
  // The overlay is switched on directly instead of through the chooser, which leaves the answer
  // queued below as the only one in play.
  theWorkspace.lineOverlayOn = 1;
  theWorkspace.selectedClass = 2;
  platform_testing::answerDialog(103, IDOK);  // left for the next dialog, if one is shown
  toggleLineOverlay(theWorkspace, main, main);
  EXPECT_EQ(theWorkspace.lineOverlayOn, 0);
  EXPECT_EQ(theWorkspace.selectedClass, -1);
  toggleLineOverlay(theWorkspace, main, main);
  EXPECT_EQ(theWorkspace.selectedClass, 3) << "the answer was still waiting: no dialog before";
  EXPECT_EQ(theWorkspace.lineOverlayOn, 1);
}

TEST_F(ClassChooser, HelpTextJoinsTheLinesOfTheSelectedClassThroughThePlotsHook) {
  HWND plot = createWindow(650, 540);
  LineClass& c = theLineCatalogue.classes[1];
  std::strcpy(c.helpLines[0], "first line\n");
  std::strcpy(c.helpLines[1], "second line\n");
  std::strcpy(c.helpLines[2], "beyond the count\n");
  // The count, not the text stored, ends the join: helpLines[2] is filled but must not appear.
  // Each line brings its own newline, and none is expected to be added.
  c.helpLineCount = 2;
  theLineCatalogue.classCount = 2;
  theWorkspace.selectedClass = 1;
  theWorkspace.lineOverlayOn = 1;
  // This sets both hooks, the help procedure and the catalogue layer. The fixture's TearDown
  // clears them, so they don't carry over into the next test.
  installLineIdentification();
  ASSERT_EQ(lineHelpProc(), &showLineClassHelp);
  EXPECT_EQ(catalogueLayer(), &drawLineOverlay);
  lineHelpProc()(plot);
  ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);
  const platform_testing::MessageBoxRecord& box = platform_testing::messageBoxes()[0];
  EXPECT_EQ(box.text, "first line\nsecond line\n");
  EXPECT_EQ(box.caption, "Zephyrine");
  EXPECT_EQ(box.type, MB_OK);
  EXPECT_EQ(box.owner, plot);
  // SetUp emptied the catalogue and class 0 was not filled since, so it has no help lines and
  // gives the fallback text.
  EXPECT_EQ(lineClassHelpText(theLineCatalogue.classes[0]), "no input data");
}

// Opened from the keyboard, the chooser has the class chosen last set and focused, so Down
// moves to the next class and Return takes it; opened by a click, none is set.
TEST_F(ClassChooser, FromTheKeyboardTheArrowsAndReturnChoose) {
  HWND main = createWindow(800, 600);
  HWND plot = createWindow(650, 540);
  nameClasses(5);
  // Choosing class 0 here fixes what "chosen last" means, so the test does not depend on a choice
  // made earlier.
  platform_testing::answerDialog(100, IDOK);  // class 0 chosen by a click
  toggleLineOverlay(theWorkspace, main, plot);
  // Turning the overlay off resets selectedClass to -1, yet the next dialog still starts on class
  // 0: the last choice is remembered apart from selectedClass.
  toggleLineOverlay(theWorkspace, main, plot);  // off again
  platform_testing::typeIntoDialog({VK_RETURN});
  toggleLineOverlay(theWorkspace, main, plot, true);
  EXPECT_EQ(theWorkspace.selectedClass, 0) << "the class chosen last is set";
  // Toggles alternate between off and on, so this one must come first; without it the next call
  // would close the overlay and leave the keys unused.
  toggleLineOverlay(theWorkspace, main, plot, true);
  // Starting on class 0, two Downs go to 1 and then 2, which Return takes.
  platform_testing::typeIntoDialog({VK_DOWN, VK_DOWN, VK_RETURN});
  toggleLineOverlay(theWorkspace, main, plot, true);
  EXPECT_EQ(theWorkspace.selectedClass, 2);
  toggleLineOverlay(theWorkspace, main, plot, true);
  platform_testing::typeIntoDialog({VK_UP, VK_RETURN});  // from the class chosen last
  toggleLineOverlay(theWorkspace, main, plot, true);
  EXPECT_EQ(theWorkspace.selectedClass, 1);
  EXPECT_EQ(theWorkspace.lineOverlayOn, 1);
  toggleLineOverlay(theWorkspace, main, plot, true);
  // Class 1 was chosen last, but without the final argument it is not preset, so Return finds no
  // button set.
  platform_testing::typeIntoDialog({VK_RETURN});  // by a click: nothing set, no choice
  toggleLineOverlay(theWorkspace, main, plot);
  EXPECT_EQ(theWorkspace.selectedClass, -1);
  EXPECT_EQ(theWorkspace.lineOverlayOn, 0);
}

}  // namespace
