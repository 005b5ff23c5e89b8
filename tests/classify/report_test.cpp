// The standards list, the report's lines, reading them back and ranking them, and the names a
// program spectrum's file name chooses.
#include "classify/report.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

// Names are split at blanks, tabs and either kind of line end. Order and repeats are kept, a list
// of nothing but blanks gives no names, and a name of 100 characters comes back whole.
TEST(StandardsList, NamesInListOrder) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(parseStandardsList("a0v.rec\nb5v.rec\n"), (Names{"a0v.rec", "b5v.rec"}));
  EXPECT_EQ(parseStandardsList("  a.rec\tb.rec \r\nc.rec"), (Names{"a.rec", "b.rec", "c.rec"}));
  EXPECT_EQ(parseStandardsList("a.rec a.rec"), (Names{"a.rec", "a.rec"}));
  EXPECT_EQ(parseStandardsList(" \n\n"), Names{});
  const std::string longName(100, 'x');
  EXPECT_EQ(parseStandardsList(longName + "\n"), Names{longName});
}

// A name is set right-aligned in 20 columns, so a0v.rec gets 13 blanks before it. A longer name is
// written in full and pushes the rest of its line to the right, which is harmless because reading
// goes by blanks and not by columns.
TEST(Report, LinesAsWrittenAndReadBack) {
  std::string report = reportHeader("star.rec");
  appendReportLine(report, "a0v.rec", 0.5f, -3);
  appendReportLine(report, "a_name_longer_than_twenty.rec", 0.0312344f, 20);
  appendReportLine(report, "big.rec", 12345.5f, 0);
  EXPECT_EQ(report,
            "autoclass output for: star.rec\n"
            "             a0v.rec 0.500000 -3\n"
            "a_name_longer_than_twenty.rec 0.031234 20\n"
            "             big.rec 12345.500000 0\n");
  const std::vector<ReportEntry> entries = parseReport(report);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1].name, "a_name_longer_than_twenty.rec");
  // What comes back is the six-decimal text, 0.031234, and not the 0.0312344 that was appended.
  EXPECT_FLOAT_EQ(entries[1].value, 0.031234f);
  EXPECT_EQ(entries[1].lag, 20);
  EXPECT_EQ(entries[0].lag, -3);
}

// The value handed on as a number is the one the report's text gives, whatever the float's own
// digits beyond the sixth decimal.
TEST(Report, WrittenValueIsTheTextsNumber) {
  for (const float value : {0.5f, 0.0312344f, 0.1234565f, 2.0000005f, 12345.678f, 999999.9f,
                            3.0e9f, -0.0000004f, 0.0f}) {
    std::string line;
    appendReportLine(line, "a.rec", value, 0);
    EXPECT_EQ(writtenValue(value), std::strtod(line.c_str() + line.find("a.rec") + 5, nullptr))
        << line;
  }
}

// A difference that overflowed is written as printf writes it and read past like any other.
TEST(Report, OverflowedValueWrittenAsInfAndReadPast) {
  std::string report = reportHeader("star.rec");
  appendReportLine(report, "hot.rec", std::numeric_limits<float>::infinity(), 0);
  appendReportLine(report, "near.rec", 0.25f, 1);
  EXPECT_EQ(report,
            "autoclass output for: star.rec\n"
            "             hot.rec inf 0\n"
            "            near.rec 0.250000 1\n");
  const std::vector<ReportEntry> entries = parseReport(report);
  ASSERT_EQ(entries.size(), 2u);
  // The inf line stays in the entries and keeps its index, so near.rec is 1 and not 0. It can't be
  // the runner-up either, since inf is not below 10000.
  EXPECT_EQ(rankReport(entries).best, 1);
  EXPECT_EQ(rankReport(entries).second, -1);
}

// The header is one line however long: a long input name does not spill into the entries.
TEST(Report, HeaderSkippedWhole) {
  // The name carries " 0.1 2 x.rec" after 90 letters, so a reader that took the header in pieces
  // of limited length could find a value and a lag in its remainder and make an entry of them.
  const std::string report =
      reportHeader(std::string(90, 'n') + " 0.1 2 x.rec") + "               b.rec 0.200000 1\n";
  const std::vector<ReportEntry> entries = parseReport(report);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "b.rec");
}

TEST(Report, ReadingStopsAtAnEntryThatIsNotOne) {
  // The first line is passed over as the header whatever it holds. The bad value in b ends the
  // reading, so the well-formed c after it is not picked up.
  EXPECT_EQ(parseReport("h\na 0.1 1\nb x 2\nc 0.3 3\n").size(), 1u);
  // An entry cut off before its lag is dropped, not kept with a made-up lag.
  EXPECT_EQ(parseReport("h\na 0.1 1\nb 0.2").size(), 1u);
  EXPECT_EQ(parseReport("no line end").size(), 0u);
}

TEST(Report, Ranking) {
  struct Case {
    const char* what;
    std::vector<float> values;
    int best;
    int second;
  };
  // best and second are indices into the entries, with -1 for none. In the second case 0.2 comes
  // first, so the runner-up 0.3 has to be found among values that never beat the best.
  const Case cases[] = {
      {"lowest in the middle", {0.5f, 0.2f, 0.3f}, 1, 2},
      {"lowest first: the runner-up is the second lowest", {0.2f, 0.5f, 0.3f}, 0, 2},
      {"equal lowest: the first listed wins", {0.4f, 0.1f, 0.1f}, 1, 2},
      {"10000 or more never counts", {10000.0f, 20000.0f, 9999.5f}, 2, -1},
      {"a single standard", {0.7f}, 0, -1},
      {"none below 10000", {10000.0f}, -1, -1},
      {"empty", {}, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ReportEntry> entries;
    for (float v : c.values) entries.push_back({"s", v, 0});
    const Ranking ranking = rankReport(entries);
    EXPECT_EQ(ranking.best, c.best);
    EXPECT_EQ(ranking.second, c.second);
  }
}

// Values equal to six decimals are equal: ranking reads what the report says.
TEST(Report, RankedAsWrittenWithSixDecimals) {
  // Both values are written as 0.123456. Unrounded, the second is the lower one and would win with
  // index 1; as written they tie, and the first listed wins with index 0.
  std::string report = reportHeader("x.rec");
  appendReportLine(report, "first.rec", 0.1234564f, 0);
  appendReportLine(report, "second.rec", 0.1234561f, 0);
  EXPECT_EQ(rankReport(parseReport(report)).best, 0);
}

TEST(Report, NamesChosenByTheInputName) {
  struct Case {
    const char* input;
    const char* list;
    const char* report;
  };
  // Only what follows the last dot is replaced, so hd.12.nor keeps its "hd.12". A name without a
  // dot gets the ending added.
  const Case cases[] = {
      {"star.rec", "stan.rec", "star.acor"},
      {"star.nor", "stan.nor", "star.acon"},
      {"hd.12.nor", "stan.nor", "hd.12.acon"},
      {"star.Nor", "stan.rec", "star.acor"},  // only the lower-case letter selects
      {"star.txt", "stan.rec", "star.acor"},
      {"star.", "stan.rec", "star.acor"},
      {"star", "stan.rec", "star.acor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const ReportNames names = reportNamesFor(c.input);
    EXPECT_EQ(names.listName, c.list);
    EXPECT_EQ(names.reportName, c.report);
  }
}

}  // namespace
