// "Auto" through the main window: the run on a small workspace in a temporary start directory,
// the two loads with their labels and buttons, the messages, and what stays as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/main_window_fixture.h"
#include "workspace/command_ids.h"

namespace fs = std::filesystem;

namespace {

// Drives command 223 against a small directory tree that SetUp writes anew for each test. A
// program spectrum goes into slot 1, usually through a scripted file dialog, and the command
// compares it with the standards listed in stan.rec: the closest lands in slot 0, the runner-up in
// slot 2. The tests read the outcome from theWorkspace, the recorded message boxes and the report
// on disk. A dialog's answer has to be queued before the command that asks for it, and old boxes
// cleared before a run whose boxes are counted.
std::string flatSpectrum(double flux, int first = 3700, int last = 4700) {
  std::string text;
  for (int w = first; w <= last; ++w) text += std::to_string(w) + " " + std::to_string(flux) + "\n";
  return text;
}

// A flat spectrum in any units, every angstrom from `first` to `last` (or down from it, when
// `last` is the smaller).
std::string flatSpectrumInUnits(double flux, int first = 3700, int last = 4700) {
  std::string text;
  char line[48];
  const int step = first <= last ? 1 : -1;
  // Stops one step past `last`, so both ends are written: 4700 down to 3700 ends at 3699 and gives
  // 1001 lines.
  for (int w = first; w != last + step; w += step) {
    // %g keeps small fluxes such as 1e-14, which the six decimals of std::to_string would turn
    // into 0.000000.
    std::snprintf(line, sizeof line, "%d %g\n", w, flux);
    text += line;
  }
  return text;
}

class AutoCommand : public MainWindowTest {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "korva-auto-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` holds the real name only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    fs::create_directories(dir / "standards");
    fs::create_directories(dir / "data");
    write("standards/wide.rec", flatSpectrum(1.5));
    write("standards/low.rec", flatSpectrum(0.75));
    write("standards/near.rec", flatSpectrum(1.1));
    write("stan.rec", "wide.rec low.rec near.rec\n");
    write("data/a_program_spectrum_named_long.rec", flatSpectrum(1.0));
    MainWindowTest::SetUp();
    // The workspace paths are set after the base SetUp, so these values are the ones the test runs
    // with. The two folder names are relative, and the tests expect them to be found under the
    // start directory.
    std::snprintf(theWorkspace.startDirectory, sizeof theWorkspace.startDirectory, "%s",
                  dir.c_str());
    std::snprintf(theWorkspace.standardsPath, sizeof theWorkspace.standardsPath, "standards");
    std::snprintf(theWorkspace.dataPath, sizeof theWorkspace.dataPath, "data");
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    // The command makes `dir` the current directory. Leaving it before the removal keeps later
    // tests from running in a directory that no longer exists, where fs::current_path() would
    // throw.
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
  }

  void write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next step reads it. An existing file is replaced, which lets a test swap stan.rec or the
    // types table.
    std::ofstream(dir / name, std::ios::binary) << text;
  }

  void openProgram(const std::string& name) {
    platform_testing::answerFileDialog((dir / "data" / name).string());
    command(317);
    // A fatal assertion in a helper ends only the helper; the calling test still runs on after the
    // failure.
    ASSERT_EQ(theWorkspace.slots[1].loaded, 1);
  }

  std::string lastBoxText() const {
    const auto& boxes = platform_testing::messageBoxes();
    // The empty string for "no box" lets failure messages call this without a check of their own.
    return boxes.empty() ? std::string() : boxes.back().text;
  }

  fs::path dir;
};

TEST_F(AutoCommand, LoadsTheTwoClosestAroundTheProgram) {
  openProgram("a_program_spectrum_named_long.rec");  // longer than the 20 characters of a label
  theWorkspace.stackOffset = 0.5f;
  // Moves away from the start directory first; otherwise the check of the current directory below
  // could pass without the command changing it.
  fs::current_path(dir / "data");
  platform_testing::clearMessageBoxes();
  command(223);
  EXPECT_TRUE(platform_testing::messageBoxes().empty()) << lastBoxText();
  EXPECT_EQ(fs::current_path(), dir);  // the start directory, whatever was current before
  // The report takes the full file name with its extension replaced, not the label, which is too
  // short for this name.
  EXPECT_TRUE(fs::exists(dir / "a_program_spectrum_named_long.acor"));

  const SpectrumSlot* slots = theWorkspace.slots;
  EXPECT_EQ(slots[0].loaded, 1);
  // Around the program's flux of 1.0 the standards lie 0.5 (wide), 0.25 (low) and 0.1 (near) away,
  // so near.rec is best and low.rec second.
  EXPECT_STREQ(slots[0].label, "near.rec");
  EXPECT_EQ(textOf(control(400)), "near.rec");
  EXPECT_EQ(slots[2].loaded, 1);
  EXPECT_STREQ(slots[2].label, "low.rec");  // the true runner-up, not the standard before best
  EXPECT_EQ(textOf(control(402)), "low.rec");
  // Stacked from slot 2 up: the program between its two standards.
  EXPECT_FLOAT_EQ(slots[2].plotPoints[0].flux, 0.75f);
  // With an offset of 0.5, slot 2 stays at 0.75, the program rises one step to 1.0 + 0.5 = 1.5,
  // and slot 0 two steps to 1.1 + 1.0 = 2.1.
  EXPECT_FLOAT_EQ(slots[1].plotPoints[0].flux, 1.5f);
  EXPECT_FLOAT_EQ(slots[0].plotPoints[0].flux, 2.1f);
  EXPECT_FALSE(IsWindowVisible(control(225)));  // "delta" gives way to slot 2's nudges
  EXPECT_TRUE(IsWindowVisible(control(slotButtonId(2, 0))));
  EXPECT_NE(platform_testing::currentCursor(), IDC_WAIT);
}

TEST_F(AutoCommand, WithSlotOneEmptyNothingHappens) {
  command(223);
  EXPECT_TRUE(platform_testing::messageBoxes().empty());
  EXPECT_EQ(theWorkspace.slots[0].loaded, 0);
  // The program file is in the data folder but was never opened, so a report here would mean the
  // command ran without a spectrum in slot 1.
  EXPECT_FALSE(fs::exists(dir / "a_program_spectrum_named_long.acor"));
}

// Without a recorded file the program is looked up under its label in the data path.
TEST_F(AutoCommand, LabelInTheDataPathWhenNoFileIsRecorded) {
  write("data/star.rec", flatSpectrum(1.0));
  // Filling the slot by hand instead of through the dialog leaves it with a label and no file
  // path, the state this test needs.
  theWorkspace.slots[1].loaded = 1;
  std::snprintf(theWorkspace.slots[1].label, kLabelSize, "star.rec");
  command(223);
  EXPECT_TRUE(fs::exists(dir / "star.acor"));
  EXPECT_STREQ(theWorkspace.slots[0].label, "near.rec");
}

TEST_F(AutoCommand, OneStandardLeavesSlotTwoAsItWas) {
  write("stan.rec", "low.rec\n");
  openProgram("a_program_spectrum_named_long.rec");
  command(223);
  EXPECT_STREQ(theWorkspace.slots[0].label, "low.rec");
  EXPECT_EQ(theWorkspace.slots[2].loaded, 0);
  // "delta" stays visible because slot 2 received nothing, the counterpart of the two-result run,
  // which hides it.
  EXPECT_TRUE(IsWindowVisible(control(225)));
}

TEST_F(AutoCommand, MessagesWhenNothingCanBeLoaded) {
  struct Case {
    const char* what;
    const char* list;  // null: no list at all
    const char* says;
  };
  // The case without a list has to stay last: the check after the loop looks for the list's path
  // in the final box.
  const Case cases[] = {
      {"empty list", "\n", "names no standard"},
      {"every standard missing", "gone.rec lost.rec\n", "could not be opened"},
      {"no list", nullptr, "Cannot open the standards list"},
  };
  openProgram("a_program_spectrum_named_long.rec");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Needed for the case without a list, where no write replaces the file of the round before.
    fs::remove(dir / "stan.rec");
    if (c.list != nullptr) write("stan.rec", c.list);
    platform_testing::clearMessageBoxes();
    command(223);
    ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);  // one box, not one per file
    EXPECT_NE(lastBoxText().find(c.says), std::string::npos) << lastBoxText();
    EXPECT_EQ(theWorkspace.slots[0].loaded, 0);
    EXPECT_EQ(theWorkspace.slots[2].loaded, 0);
  }
  EXPECT_NE(lastBoxText().find((dir / "stan.rec").string()), std::string::npos);
}

TEST_F(AutoCommand, SkippedStandardsToldOnceAfterTheLoads) {
  // low.rec is listed before near.rec, so the labels below also show that the slots follow
  // closeness and not list order.
  write("stan.rec", "gone.rec low.rec lost.rec near.rec\n");
  openProgram("a_program_spectrum_named_long.rec");
  platform_testing::clearMessageBoxes();
  command(223);
  ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);
  const std::string text = lastBoxText();
  EXPECT_NE(text.find((dir / "standards" / "gone.rec").string()), std::string::npos) << text;
  EXPECT_NE(text.find((dir / "standards" / "lost.rec").string()), std::string::npos) << text;
  EXPECT_STREQ(theWorkspace.slots[0].label, "near.rec");
  EXPECT_STREQ(theWorkspace.slots[2].label, "low.rec");
}

// What the closing box says of results that are there but tell little, and what is loaded.
TEST_F(AutoCommand, TheClosingBoxSaysWhatTheFiguresCannotTell) {
  struct Case {
    const char* what;
    const char* list;
    double programFlux;  // the flat program spectrum
    // Only a part of the box text; some cases build it at run time because it contains the
    // temporary directory.
    std::string says;
    const char* best;    // slot 0's label afterwards; empty: nothing loaded
    const char* second;  // slot 2's label afterwards; empty: nothing loaded
  };
  write("standards/faint.rec", flatSpectrumInUnits(1e-14));
  write("standards/fainter.rec", flatSpectrumInUnits(2e-14));
  // Its flux equals the program's 1.0 in the case that lists it, so it would win if it were
  // compared; near.rec in slot 0 shows that it was left out.
  write("standards/down.rec", flatSpectrumInUnits(1.0, 4700, 3700));
  // In the tie, 1.5e-14 lies 0.5e-14 from both faint.rec and fainter.rec, which prints as
  // 0.000000, and list order decides. In the case far above, 20000 differs from 0.75 and 1.1 by
  // more than 10000, so no standard qualifies.
  const Case cases[] = {
      {"a standard listed twice is compared once: the real runner-up is loaded",
       "near.rec wide.rec near.rec low.rec\n", 1.0,
       "names these standards more than once; each was compared once:\n  near.rec\n", "near.rec",
       "low.rec"},
      {"no runner-up", "low.rec\n", 1.0, "There is no second result; File 3 is left as it was.",
       "low.rec", ""},
      {"physical flux units tie at 0.000000", "faint.rec fainter.rec\n", 1.5e-14,
       "The lowest difference, 0.000000, is shared by 2 standards, so the figures cannot tell "
       "them apart; File 1 holds the first of them listed.\nThe spectra are most likely not "
       "normalised",
       "faint.rec", "fainter.rec"},
      {"fluxes far above the standards: no result", "low.rec near.rec\n", 2e4,
       "No standard differs by less than 10000; nothing is loaded. See the report\n  " +
           (dir / "star.acor").string() + "\nThe spectra are most likely not normalised",
       "", ""},
      {"a standard whose wavelengths descend", "down.rec low.rec near.rec\n", 1.0,
       "The wavelengths of these standards descend; they were not compared:\n  " +
           (dir / "standards" / "down.rec").string(),
       "near.rec", "low.rec"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("stan.rec", c.list);
    write("data/star.rec", flatSpectrumInUnits(c.programFlux));
    // The round before may have filled these slots; emptied, they show what this run loads, and
    // the cases that expect nothing can hold.
    for (int slot : {0, 2}) theWorkspace.slots[slot].loaded = 0;
    openProgram("star.rec");
    platform_testing::clearMessageBoxes();
    command(223);
    // However much there is to tell, it comes in a single box.
    ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);
    EXPECT_NE(lastBoxText().find(c.says), std::string::npos) << lastBoxText();
    EXPECT_EQ(theWorkspace.slots[0].loaded, c.best[0] != '\0' ? 1 : 0);
    if (c.best[0] != '\0') {
      EXPECT_STREQ(theWorkspace.slots[0].label, c.best);
    }
    EXPECT_EQ(theWorkspace.slots[2].loaded, c.second[0] != '\0' ? 1 : 0);
    if (c.second[0] != '\0') {
      EXPECT_STREQ(theWorkspace.slots[2].label, c.second);
    }
  }
}

// Program spectra that cannot be compared, each refused with a box that says why; nothing is
// written over them.
TEST_F(AutoCommand, ProgramSpectraThatCannotBeComparedAreRefused) {
  struct Case {
    const char* what;
    const char* file;  // in the start directory, which also receives the report
    std::string text;
    const char* says;
  };
  const Case cases[] = {
      {"wavelengths that descend", "down.rec", flatSpectrumInUnits(1.0, 4700, 3700),
       "The wavelengths of the program spectrum descend"},
      {"named like its own report", "x.acor", flatSpectrumInUnits(1.0),
       "The program spectrum bears the name of its own report, which would replace it"},
      {"raw flux-calibrated units against normalised standards", "raw.rec",
       flatSpectrumInUnits(3e-14),
       "The program spectrum's flux level, 3e-14 (the median between 3800 and 4610 angstrom), "
       "lies far below the standards' levels (0.75 to 1.5): it is most likely not normalised."},
      {"counts against normalised standards", "counts.rec", flatSpectrumInUnits(2500),
       "The program spectrum's flux level, 2.5e+03 (the median between 3800 and 4610 angstrom), "
       "lies far above the standards' levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write(c.file, c.text);
    // openProgram looks in the data folder, but these files lie in the start directory. That
    // matters for x.acor: only there does its report have the very same path.
    platform_testing::answerFileDialog((dir / c.file).string());
    command(317);
    // Opening succeeds even for these spectra; the refusal comes from the comparison alone.
    ASSERT_EQ(theWorkspace.slots[1].loaded, 1);
    platform_testing::clearMessageBoxes();
    command(223);
    ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);
    EXPECT_NE(lastBoxText().find(c.says), std::string::npos) << lastBoxText();
    EXPECT_EQ(theWorkspace.slots[0].loaded, 0);
    std::ifstream in(dir / c.file, std::ios::binary);
    // Compares the whole file with what was written, so a report put in its place would show.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.text);
    // x.acor is left out of this check because the report's name is the program file itself, which
    // has to exist.
    if (fs::path(c.file).extension() == ".rec") {
      EXPECT_FALSE(fs::exists(dir / fs::path(c.file).replace_extension(".acor")));
    }
  }
}

// With a table of published types in the standards folder, the closing box names the types of
// the two results; a table that cannot be read says why, and the results are loaded all the same.
TEST_F(AutoCommand, TheClosingBoxNamesThePublishedTypes) {
  struct Case {
    const char* what;
    const char* table;
    std::string says;
  };
  const Case cases[] = {
      {"both in the table", "file\ttype\nnear.rec\tG8 III\nlow.rec\tK0 IIIb\nwide.rec\tA0 V\n",
       "Published types, from " + (dir / "standards" / "types.tsv").string() +
           ":\n  File 1: near.rec, G8 III\n  File 3: low.rec, K0 IIIb\n"},
      {"one missing", "file\ttype\nnear.rec\tG8 III\n", "  File 3: low.rec, not in the table\n"},
      {"malformed", "name\ttype\n",
       "The types table " + (dir / "standards" / "types.tsv").string() +
           " cannot be used: its first line is not the header \"file<TAB>type\".\n"},
  };
  openProgram("a_program_spectrum_named_long.rec");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The program stays open while the table changes between rounds, so each run has to read the
    // table again.
    write("standards/types.tsv", c.table);
    platform_testing::clearMessageBoxes();
    command(223);
    // The same spectra without a types table end with no box at all; here the table alone brings
    // one up.
    ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);
    EXPECT_NE(lastBoxText().find(c.says), std::string::npos) << lastBoxText();
    EXPECT_STREQ(theWorkspace.slots[0].label, "near.rec");
    EXPECT_STREQ(theWorkspace.slots[2].label, "low.rec");
  }
}

}  // namespace
