// The line catalogue reader, from small catalogue texts, and the demo catalogue read whole.
#include "lines/line_catalogue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "tests/support/scratch_dir.h"

namespace {

// Each test gets a new fixture object, hence its own directory and catalogue. Within one test the
// catalogue is reused between loads, which the tests on leftovers depend on.
class LineCatalogueTest : public testing::Test {
 protected:
  void SetUp() override {
    // A failed load reports through a message box, so boxes are answered automatically and their
    // record starts empty.
    platform_testing::acknowledgeAllMessageBoxes(true);
    platform_testing::clearMessageBoxes();
  }
  void TearDown() override { platform_testing::resetPlatform(); }

  // Loads `text` as a catalogue file and returns the loader's result.
  int load(const std::string& text) {
    // Every call overwrites the same file, so a second load in one test sees only its own text.
    const std::string file = (scratch / "linedata.dat").string();
    // The temporary stream is closed at the end of this statement, so the whole text is on disk
    // before the loader opens the file. Binary mode keeps "\r\n" exactly as the test wrote it.
    std::ofstream(file, std::ios::binary) << text;
    return loadLineCatalogue(*catalogue, nullptr, file.c_str());
  }

  ScratchDir scratch{"korva-lines"};
  std::unique_ptr<LineCatalogue> catalogue = std::make_unique<LineCatalogue>();
};

std::string repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST_F(LineCatalogueTest, NameLinesAreCutAsRead) {
  // The line after a classname: line is taken as the name whatever it says, so two keyword lines
  // in a row make one class called "classname:". A carriage return before the line feed is
  // removed, while leading and trailing blanks stay. The unread rest of the 40-character name
  // starts no class, which leaves five.
  ASSERT_EQ(load("classname:\nHydrogen\r\n"
                 "classname:\n" +
                 std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn") +
                 "\n"  // 40 characters
                 "classname: whatever follows the keyword\n  Leading blanks kept  \n"
                 "classname:\nclassname:\nclassname:\nLast line without a line feed"),
            0);
  ASSERT_EQ(catalogue->classCount, 5);
  EXPECT_STREQ(catalogue->classes[0].name, "Hydrogen");
  EXPECT_STREQ(catalogue->classes[1].name, "ABCDEFGHIJKLMNOPQRSTUVWXYZab") << "28 characters";
  EXPECT_STREQ(catalogue->classes[2].name, "  Leading blanks kept  ");
  EXPECT_STREQ(catalogue->classes[3].name, "classname:") << "the name line is never a keyword";
  EXPECT_STREQ(catalogue->classes[4].name, "Last line without a line fee")
      << "29 characters read, the last dropped";
}

TEST_F(LineCatalogueTest, ShortLastNameWithoutLineFeedKeepsItsLastLetter) {
  // Dropping the last character applies only to a name that fills the read limit. These six
  // letters stay below it, so the missing line feed costs nothing.
  ASSERT_EQ(load("classname:\nHelium"), 0);
  EXPECT_STREQ(catalogue->classes[0].name, "Helium");
}

TEST_F(LineCatalogueTest, EntriesLabelsAndRelabelling) {
  // Eight lines give six entries. A fraction is cut, not rounded (4077.7 becomes 4077), signs are
  // accepted, and text after the closing quote is ignored. The line with only "CaI" in quotes
  // labels the 4227 entry before it, the blank line adds nothing, and a label without a closing
  // quote runs to the end of its line.
  ASSERT_EQ(load("classname:\nMetals\n"
                 "linelist:\n"
                 "   4046 \"FeI\"\n"
                 "4077.7 \"SrII\" luminosity\n"
                 "4227 no quotes\n"
                 "\"CaI\"\n"
                 "\n"
                 "-12 \"neg\n"
                 "+4300 \"Band\"\n"
                 "4310 \"band\"\n"
                 "endlinelist: and a comment\n"),
            0);
  const LineClass& c = catalogue->classes[0];
  // Stops the test on a wrong count, since the loop below indexes the six expected pairs by
  // lineCount.
  ASSERT_EQ(c.lineCount, 6);
  const std::vector<std::pair<int, std::string>> expected = {
      {4046, "FeI"}, {4077, "SrII"}, {4227, "CaI"}, {-12, "neg"}, {4300, "Band"}, {4310, "band"}};
  for (int i = 0; i < c.lineCount; ++i) {
    EXPECT_EQ(c.lines[i].wavelength, expected[i].first) << i;
    EXPECT_EQ(c.lines[i].lineLabel, expected[i].second) << i;
  }
  EXPECT_EQ(c.helpLineCount, 0);
}

TEST_F(LineCatalogueTest, LabelThenRelabelWithoutQuoteAndWithRelabelAfterThreeEntries) {
  // A quoted label without a number goes to the latest entry only. "Heps" therefore replaces "He"
  // at 3970 and does not fill the empty label at 3889.
  ASSERT_EQ(load("classname:\nA\nlinelist:\n3835 \"H9\"\n3889\n3970 \"He\"\n\"Heps\"\n"
                 "endlinelist:\n"),
            0);
  const LineClass& c = catalogue->classes[0];
  ASSERT_EQ(c.lineCount, 3);
  EXPECT_STREQ(c.lines[1].lineLabel, "") << "a number without quotes has an empty label";
  EXPECT_STREQ(c.lines[2].lineLabel, "Heps") << "the label of the fourth line";
}

TEST_F(LineCatalogueTest, HelpTextKeepsItsLineFeedsAndMayBeEmpty) {
  // A carriage return is removed but the line feed is kept, so stored lines can be joined directly
  // for display. Leading blanks are part of the text.
  ASSERT_EQ(load("classname:\nA\nhelptext:\nfirst\r\n  second\nthird\nendhelptext:\n"
                 "classname:\nB\nhelptext:\nendhelptext:\n"),
            0);
  const LineClass& a = catalogue->classes[0];
  ASSERT_EQ(a.helpLineCount, 3);
  EXPECT_STREQ(a.helpLines[0], "first\n");
  EXPECT_STREQ(a.helpLines[1], "  second\n");
  EXPECT_STREQ(a.helpLines[2], "third\n");
  EXPECT_EQ(catalogue->classes[1].helpLineCount, 0);
}

TEST_F(LineCatalogueTest, SectionsDoNotNestAndMayComeInEitherOrder) {
  // Inside a section only its own end keyword counts. The three keyword lines within the help text
  // are stored as help, so no second class starts. In the list, "helptext:" has neither a number
  // nor a quoted label and adds nothing.
  ASSERT_EQ(load("classname:\nA\n"
                 "helptext:\nclassname:\nlinelist:\nendlinelist:\nendhelptext:\n"
                 "linelist:\n4000 \"x\"\nhelptext:\nendlinelist:\n"),
            0);
  EXPECT_EQ(catalogue->classCount, 1);
  EXPECT_EQ(catalogue->classes[0].helpLineCount, 3);
  EXPECT_EQ(catalogue->classes[0].lineCount, 1) << "helptext: inside a list is not a keyword";
}

TEST_F(LineCatalogueTest, WhatDoesNotFitIsLeftOut) {
  std::string text;
  // Sections before the first class, and a relabel before the first entry, have no owner.
  text += "linelist:\n4000 \"orph\"\nendlinelist:\nhelptext:\norphan\nendhelptext:\n";
  // Quoted text before the first entry has nothing to relabel, and must not be kept for the entry
  // that follows.
  text += "classname:\nFull\nlinelist:\n\"lost\"\n";
  // Sixteen entries, L0 to L15, are offered to a class that holds 15.
  for (int i = 0; i < 16; ++i)
    text += std::to_string(4000 + i) + " \"L" + std::to_string(i) + "\"\n";
  // The relabel belongs to the dropped L15, so it must not fall back on L14, the last entry
  // stored. The help section offers 21 lines where 20 fit.
  text += "\"relab\"\nendlinelist:\nhelptext:\n" + repeated("help\n", 21) + "endhelptext:\n";
  // Labels keep at most five bytes. "Hdelta" loses its last letter; in the second label the fifth
  // byte is the first half of a two-byte UTF-8 character, so the cut moves back to four bytes.
  text += "classname:\nLabels\nlinelist:\n4100 \"Hdelta\"\n4101 \"abcd\xc3\xa9\"\nendlinelist:\n";
  // With "Full" and "Labels" before them, these 19 classes make 21, one more than the catalogue
  // holds.
  for (int i = 3; i <= 21; ++i) {
    text += "classname:\nC" + std::to_string(i) + "\nlinelist:\n4200 \"c\"\nendlinelist:\n";
  }
  ASSERT_EQ(load(text), 0);
  ASSERT_EQ(catalogue->classCount, 20);
  const LineClass& full = catalogue->classes[0];
  EXPECT_EQ(full.lineCount, 15);
  EXPECT_STREQ(full.lines[0].lineLabel, "L0") << "a relabel before any entry changes nothing";
  EXPECT_STREQ(full.lines[14].lineLabel, "L14") << "the relabel of the 16th entry is dropped";
  EXPECT_EQ(full.helpLineCount, 20);
  EXPECT_STREQ(catalogue->classes[1].lines[0].lineLabel, "Hdelt");
  EXPECT_STREQ(catalogue->classes[1].lines[1].lineLabel, "abcd") << "no half a character";
  EXPECT_STREQ(catalogue->classes[19].name, "C20");
  // The list of the dropped class C21 must not be added to C20, which would then have two entries.
  EXPECT_EQ(catalogue->classes[19].lineCount, 1);
}

TEST_F(LineCatalogueTest, MissingEndKeywordsKeepWhatWasRead) {
  // The end of the file closes an open section just as its end keyword would.
  ASSERT_EQ(load("classname:\nA\nlinelist:\n4000 \"a\"\n4100 \"b\"\n"), 0);
  EXPECT_EQ(catalogue->classes[0].lineCount, 2);
  ASSERT_EQ(load("classname:\nA\nhelptext:\none\ntwo"), 0);
  EXPECT_EQ(catalogue->classes[0].helpLineCount, 2);
  // The last line had no line feed in the file, and none is added.
  EXPECT_STREQ(catalogue->classes[0].helpLines[1], "two");
}

TEST_F(LineCatalogueTest, LongLinesAreReadInPiecesOf79Characters) {
  // The 79th character ends the first piece; the rest is a line of its own, here a relabel.
  const std::string entry = "4000 \"a\"" + std::string(71, ' ') + "\"b\"\n";
  ASSERT_EQ(load("classname:\nA\nlinelist:\n" + entry + "endlinelist:\nhelptext:\n" +
                 std::string(100, 'h') + "\nendhelptext:\n"),
            0);
  const LineClass& c = catalogue->classes[0];
  EXPECT_EQ(c.lineCount, 1);
  EXPECT_STREQ(c.lines[0].lineLabel, "b");
  // The 100 letters are split into pieces of 79 and 21, each using up one help line. The first
  // piece has no line feed.
  ASSERT_EQ(c.helpLineCount, 2);
  EXPECT_EQ(std::string(c.helpLines[0]), std::string(79, 'h'));
}

TEST_F(LineCatalogueTest, EveryLoadStartsFromAnEmptyCatalogue) {
  ASSERT_EQ(load("classname:\nA\nlinelist:\n4000 \"a\"\n4100 \"b\"\nendlinelist:\n"), 0);
  // A text without any keyword is still a successful load, with zero classes.
  ASSERT_EQ(load("no classes at all\n"), 0);
  EXPECT_EQ(catalogue->classCount, 0);
  // Looks past the counts at the stored data: the second entry of the first load must be erased,
  // not merely hidden by a count of 0.
  EXPECT_EQ(catalogue->classes[0].lines[1].wavelength, 0);
  EXPECT_STREQ(catalogue->classes[0].name, "");
}

TEST_F(LineCatalogueTest, FileThatCannotBeOpenedOrReadIsReportedAndLeavesTheCatalogueEmpty) {
  const std::filesystem::path folder = scratch.path() / "folder.dat";
  std::filesystem::create_directory(folder);
  // One path does not exist and the other exists but is a directory. Both must end in the same
  // message.
  for (const std::string& name : {(scratch.path() / "none.dat").string(), folder.string()}) {
    // Fills the catalogue first, so that finding it empty afterwards is the work of the failed
    // load.
    ASSERT_EQ(load("classname:\nA\n"), 0);
    platform_testing::clearMessageBoxes();
    EXPECT_EQ(loadLineCatalogue(*catalogue, nullptr, name.c_str()), -1) << name;
    EXPECT_EQ(catalogue->classCount, 0) << name;
    const auto& boxes = platform_testing::messageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << name;
    EXPECT_EQ(boxes[0].text, "Error opening line data file " + name);
    EXPECT_EQ(boxes[0].caption, "File error!");
    EXPECT_EQ(boxes[0].type, MB_OK);
  }
}

// What is not a plain file is never waited on, and a file longer than a catalogue can be is not
// read through; each is refused with its reason.
TEST_F(LineCatalogueTest, PipesDevicesAndHugeFilesAreRefusedWithoutWaiting) {
  // Opening a pipe for reading normally blocks until a writer appears, and this one has none, so a
  // reader that simply opened it would hang the test.
  const std::filesystem::path pipe = scratch / "pipe.dat";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::filesystem::path huge = scratch / "huge.dat";
  // The file begins as a valid catalogue, so its size alone is the ground for refusal.
  std::ofstream(huge, std::ios::binary) << "classname:\nA\n";
  std::filesystem::resize_file(huge, 2ull << 30);  // 2 GB, sparse
  const struct {
    std::string path;
    const char* why;
  } cases[] = {
      {pipe.string(), "is not a plain file"},
      {"/dev/zero", "is not a plain file"},
      {"/dev/urandom", "is not a plain file"},
      {huge.string(), "is larger than a line catalogue can be"},
      {(scratch / "none.dat").string(), ""},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(load("classname:\nA\n"), 0);
    // None of the expected reasons starts with this mark, so a reader that left the string
    // untouched would be noticed.
    std::string whyNot = "?";
    EXPECT_FALSE(readLineCatalogue(*catalogue, c.path.c_str(), &whyNot)) << c.path;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and the reason may go on after the expected words.
    EXPECT_EQ(whyNot.rfind(c.why, 0), 0u) << c.path << ": " << whyNot;
    EXPECT_EQ(catalogue->classCount, 0) << c.path;
  }
}

// The demo catalogue, read by the program's reader, holds every entry and help line of the file
// exactly: nothing cut, nothing dropped.
TEST(DemoCatalogue, LoadsWholeWithinTheClassificationRange) {
  const std::string path = std::string(KORVA_SOURCE_DIR) + "/data/demo/linedata.dat";
  auto catalogue = std::make_unique<LineCatalogue>();
  ASSERT_EQ(loadLineCatalogue(*catalogue, nullptr, path.c_str()), 0);

  // An independent count of the file's sections.
  std::ifstream in(path);
  // These three lists grow together at each classname: line, so one index means the same class in
  // all of them and in the catalogue.
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> entries;
  std::vector<int> helpLines;
  std::string line;
  std::string section;
  // A deliberately simple second parser. It compares whole lines with the keywords, so it counts
  // only sections whose keywords stand alone on their line.
  while (std::getline(in, line)) {
    // 78 characters and the line feed make 79, the most the reader takes in one piece, so no line
    // of the file is split.
    EXPECT_LE(line.size(), 78u) << line;
    if (section == "name") {
      names.push_back(line);
      section.clear();
    } else if (section == "list") {
      if (line == "endlinelist:")
        section.clear();
      else
        entries.back().push_back(line);
    } else if (section == "help") {
      if (line == "endhelptext:")
        section.clear();
      else
        ++helpLines.back();
    } else if (line == "classname:") {
      section = "name";
      entries.emplace_back();
      helpLines.push_back(0);
    } else if (line == "linelist:") {
      section = "list";
    } else if (line == "helptext:") {
      section = "help";
    }
  }
  // Must hold before the loop, which uses the catalogue's index in the lists built here.
  ASSERT_EQ(catalogue->classCount, static_cast<int>(names.size()));
  ASSERT_GE(catalogue->classCount, 8);
  for (int i = 0; i < catalogue->classCount; ++i) {
    const LineClass& c = catalogue->classes[i];
    EXPECT_EQ(c.name, names[i]);
    ASSERT_EQ(c.lineCount, static_cast<int>(entries[i].size())) << c.name;
    EXPECT_EQ(c.helpLineCount, helpLines[i]) << c.name;
    EXPECT_GT(c.helpLineCount, 0) << c.name;
    for (int j = 0; j < c.lineCount; ++j) {
      const ReferenceLine& r = c.lines[j];
      // Writes the entry back in the file's own form, such as 4046 "FeI". A cut label, a dropped
      // fraction or trailing text would make the two differ.
      std::ostringstream written;
      written << r.wavelength << " \"" << r.lineLabel << "\"";
      EXPECT_EQ(written.str(), entries[i][j]) << c.name;
      EXPECT_GE(r.wavelength, 3800);
      EXPECT_LE(r.wavelength, 4610);
      // A band is drawn from the entry before it, so it cannot come first in a class.
      if (std::string(r.lineLabel) == "Band") {
        EXPECT_GT(j, 0) << c.name << ": a band needs a start";
      } else {
        EXPECT_NE(r.lineLabel[0], '\0') << c.name;
      }
      if (j > 0) {
        // Strictly rising, so two entries of a class at the same wavelength fail as well.
        EXPECT_LT(c.lines[j - 1].wavelength, r.wavelength) << c.name;
      }
    }
  }
}

// Every line of the demo catalogue stands at the laboratory air wavelength of the species its
// label names, rounded to whole angstrom. Band edges are not lines and are left out.
TEST(DemoCatalogue, LinesStandAtTheirRoundedAirWavelengths) {
  // A species may have several lines, and an entry has to match just one of them. Labels are
  // looked up exactly, including case.
  const std::map<std::string, std::vector<double>> airAngstrom = {
      {"H9", {3835.38}},
      {"H8", {3889.05}},
      {"Heps", {3970.07}},
      {"Hdel", {4101.74}},
      {"Hgam", {4340.47}},
      {"K", {3933.66}},
      {"H", {3968.47}},
      {"CaI", {4226.73}},
      {"HeI", {3819.61, 4009.26, 4026.19, 4120.82, 4143.76, 4387.93, 4471.48}},
      {"HeII", {3923.48, 4199.83, 4541.59}},
      {"Fe", {4045.81, 4063.59, 4143.87, 4250.12, 4260.47, 4325.76, 4383.55, 4404.75}},
      {"Cr", {4254.33}},
      {"SrII", {4077.71, 4215.52}},
      {"FeII", {4173.46, 4233.17}},
      {"YII", {4374.94}},
      {"TiII", {4443.80}},
      {"BaII", {4554.03}},
      {"SiIV", {4088.86}},
      {"SiII", {4128.07}},
      {"CII", {4267.18}},
      {"MgII", {4481.23}},
      {"SiIII", {4552.62}},
      {"EuII", {4205.04}},
      {"CrII", {4558.65}},
  };
  const std::string path = std::string(KORVA_SOURCE_DIR) + "/data/demo/linedata.dat";
  auto catalogue = std::make_unique<LineCatalogue>();
  ASSERT_EQ(loadLineCatalogue(*catalogue, nullptr, path.c_str()), 0);
  for (int i = 0; i < catalogue->classCount; ++i) {
    const LineClass& c = catalogue->classes[i];
    for (int j = 0; j < c.lineCount; ++j) {
      // Both ends of a band are skipped: the entry labelled "Band" and the one before it, where
      // the band starts. The index check keeps the look ahead inside the class.
      const bool bandEdge =
          std::string(c.lines[j].lineLabel) == "Band" ||
          (j + 1 < c.lineCount && std::string(c.lines[j + 1].lineLabel) == "Band");
      if (bandEdge) continue;
      const auto known = airAngstrom.find(c.lines[j].lineLabel);
      // Stops at an unlisted label, because the search result is dereferenced below.
      ASSERT_NE(known, airAngstrom.end()) << c.name << ": " << c.lines[j].lineLabel;
      const bool matches = std::ranges::any_of(known->second, [&](double wavelength) {
        // Rounds to the nearest whole number, so 4226.73 matches an entry at 4227; cutting would
        // give 4226.
        return std::lround(wavelength) == c.lines[j].wavelength;
      });
      EXPECT_TRUE(matches) << c.name << ": " << c.lines[j].wavelength << " " << known->first;
    }
  }
}

}  // namespace
