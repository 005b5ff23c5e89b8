// The table of published types beside the standards: what it accepts and how it says no.
#include "classify/standard_types.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

TEST(StandardTypes, RowsByFileName) {
  std::map<std::string, std::string> types;
  std::string error;
  // The table mixes what a real file may hold: Windows line ends, an empty line between rows and a
  // last row with no line end. The map compared below shows that no carriage return stays in a
  // type and that the blank in "G8 III" does not split it, since the tab alone separates the
  // columns.
  ASSERT_TRUE(
      parseStandardTypes("file\ttype\r\ng8iii.rec\tG8 III\r\n\nb2.5v.nor\tB2.5 V", types, error))
      << error;
  EXPECT_EQ(types,
            (std::map<std::string, std::string>{{"g8iii.rec", "G8 III"}, {"b2.5v.nor", "B2.5 V"}}));
}

TEST(StandardTypes, CommentLinesAboveTheHeaderAreSkipped) {
  std::map<std::string, std::string> types;
  std::string error;
  ASSERT_TRUE(parseStandardTypes("# korva-make-reference: the stars of a.korvaref\nfile\ttype\n"
                                 "g8iii.rec\tG8 III\n",
                                 types, error))
      << error;
  EXPECT_EQ(types, (std::map<std::string, std::string>{{"g8iii.rec", "G8 III"}}));
  EXPECT_FALSE(parseStandardTypes("# a\nfile\ttype\na.rec\tA0 V\na.rec\tA1 V\n", types, error));
  EXPECT_NE(error.find("line 4 names a.rec again"), std::string::npos) << error;
}

TEST(StandardTypes, MalformedTablesAreRefusedWithTheLine) {
  struct Case {
    const char* what;
    const char* text;
    // A fragment of the expected message, searched for anywhere in it, so a case can give just the
    // part that tells it apart.
    const char* error;
  };
  const Case cases[] = {
      {"empty", "", "its first line is not the header \"file<TAB>type\""},
      {"no header", "g8iii.rec\tG8 III\n", "its first line is not the header"},
      {"blanks for the tab", "file\ttype\ng8iii.rec G8 III\n",
       "line 2 is not a file name and a type separated by one tab"},
      {"no type", "file\ttype\na.rec\tA0 V\ng8iii.rec\t\n", "line 3 is not a file name"},
      {"three columns", "file\ttype\ng8iii.rec\tG8 III\tHD 1\n", "line 2 is not"},
      {"a name twice", "file\ttype\na.rec\tA0 V\na.rec\tA1 V\n", "line 3 names a.rec again"},
      {"a comment alone", "# only a comment", "its first line is not the header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh for each case, so that a.rec, which two of the tables use, cannot be taken for a
    // repeat left by an earlier one.
    std::map<std::string, std::string> types;
    std::string error;
    EXPECT_FALSE(parseStandardTypes(c.text, types, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}
