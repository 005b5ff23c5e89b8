/*
 * Checks the reader of tab-separated summaries and the merge of their rows. Text is read against a
 * format that names the program and the headers it accepts; the header found fixes the column
 * count of the rows below it. Rows are added to the table given, so several summaries can be
 * gathered in one before the merge sorts them, folds equal repeats and refuses differing ones.
 */
#include "runs/summary_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace {

// Two commands' tables in small: one with a single header, one with a narrow and a wide one.
const SummaryFormat kOne{"tool-a", {"input\tx\ty"}};
// The wide header begins with the whole of the narrow one, so telling them apart takes the full
// first line.
const SummaryFormat kTwo{"tool-b", {"input\tp", "input\tp\tq"}};

TEST(SummaryReader, RowsCommentsMarksAndBlankLines) {
  const std::string text =
      "input\tx\ty\n"
      "a.txt\t1\t\n"
      "\n"
      "#odd.txt\t2\t3\n"  // a row, for it has its tabs
      "# tool-a shard 2/4 of 9 inputs\n"
      "# tool-b shard 1/4 of 9 inputs\n"  // another program's mark is only a comment
      "# tool-a 1.0; command: tool-a a.txt\n";
  SummaryTable table;
  std::string error;
  ASSERT_TRUE(readSummaryText(text, kOne, table, error)) << error;
  ASSERT_EQ(table.rows.size(), 2u);
  // The empty last cell must survive: without it the row would have two columns under a header of
  // three.
  EXPECT_EQ(tableRowLine(table.rows[0]), "a.txt\t1\t\n");
  EXPECT_EQ(table.rows[1].input, "#odd.txt");
  ASSERT_EQ(table.marks.size(), 1u);
  EXPECT_EQ(table.marks[0].index, 2);
  EXPECT_EQ(table.header, 0u);
  ASSERT_TRUE(readSummaryText("input\tp\tq\nb\t1\t2\n", kTwo, table, error)) << error;
  // The second read moves the header index from 0 to 1, while its one row joins the two already in
  // the table.
  EXPECT_EQ(table.header, 1u);
  EXPECT_EQ(table.rows.size(), 3u);
}

// Every refusal is worded alike whatever the columns, and leaves the rows read before as they
// were.
TEST(SummaryReader, RefusalsNameTheProgramOrTheLine) {
  const struct {
    const SummaryFormat* format;
    std::string text;
    const char* reason;
  } cases[] = {
      {&kOne, "", "not a tool-a summary (it is empty)"},
      {&kTwo, "input\tq\n", "not a tool-b summary (its first line is not the header)"},
      {&kOne, "\ninput\tx\ty\n", "not a tool-a summary (its first line is not the header)"},
      {&kOne, "input\tx\ty\na\t1\n", "line 2 is not a row of 3 tab-separated columns"},
      {&kOne, "input\tx\ty\na\t1\t2\t3\n", "line 2 is not a row of 3 tab-separated columns"},
      {&kOne, "input\tx\ty\n\t1\t2\n", "line 2 is not a row of 3 tab-separated columns"},
      {&kOne, "input\tx\ty\n# note\nplain\n", "line 3 is not a row of 3 tab-separated columns"},
      {&kTwo, "input\tp\nb\t1\t2\n", "line 2 is not a row of 2 tab-separated columns"},
      {&kOne, "input\tx\ty\n" + std::string(70000, 'a') + "\n",
       "line 2 is longer than 65536 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    SummaryTable table;
    std::string error;
    // The last header of either format has three columns, so this one row fits both and can show
    // that a failed read adds nothing.
    const std::string before = std::string(c.format->headers.back()) + "\nkept\t1\t2\n";
    ASSERT_TRUE(readSummaryText(before, *c.format, table, error)) << error;
    EXPECT_FALSE(readSummaryText(c.text, *c.format, table, error));
    EXPECT_EQ(error, c.reason);
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0].input, "kept");
  }
}

TEST(SummaryReader, AFileThatIsNoSummaryIsNamed) {
  ScratchDir dir;
  std::ofstream(dir / "half.tsv") << "input\tx\ty\na\n";
  SummaryTable table;
  std::string error;
  EXPECT_FALSE(readSummaryFile((dir / "half.tsv").string(), kOne, table, error));
  EXPECT_EQ(error,
            (dir / "half.tsv").string() + ": line 2 is not a row of 3 tab-separated columns");
  EXPECT_FALSE(readSummaryFile(dir.path().string(), kOne, table, error));
  EXPECT_EQ(error, "cannot read the summary " + dir.path().string());
}

// An input met three times is one input repeated, not two; different cells stop the merge.
TEST(SummaryReader, MergeSortsByInputAndCountsEachRepeatedInputOnce) {
  // c comes three times and a twice, with no two equal rows side by side, so repeats must be found
  // across the whole list.
  const std::vector<TableRow> rows = {{"c", {"1"}}, {"a", {"2"}}, {"c", {"1"}},
                                      {"b", {"3"}}, {"c", {"1"}}, {"a", {"2"}}};
  std::vector<TableRow> merged;
  std::vector<std::string> repeated;
  std::string error;
  ASSERT_TRUE(mergeSummaryRows(rows, merged, repeated, error)) << error;
  std::string lines;
  for (const TableRow& row : merged) lines += tableRowLine(row);
  EXPECT_EQ(lines, "a\t2\nb\t3\nc\t1\n");
  EXPECT_EQ(repeated, (std::vector<std::string>{"a", "c"}));
  std::vector<TableRow> differing = rows;
  // b now has 3 in one row and 4 in another, which is a conflict and not a repeat.
  differing.push_back({"b", {"4"}});
  EXPECT_FALSE(mergeSummaryRows(differing, merged, repeated, error));
  EXPECT_EQ(error, "b has different results in two summaries");
}

}  // namespace
