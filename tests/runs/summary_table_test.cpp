/*
 * Checks korva-classify's summary as text and as rows: formatting, reading back with and without
 * type columns, shard marks and merging. The round trips format rows, parse the text and format
 * again, then compare the texts, so a cell lost on the way shows. Merging turns the rows into
 * plain table cells and back, through a helper the merge test calls.
 */
#include "runs/summary_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runs/shard_mark.h"

namespace {

// The second match is left empty, and rms and lag are the same throughout, so two rows of one
// input can differ only in their best match.
SummaryRow row(const std::string& input, const std::string& best) {
  return {input, {best, "0.012345", "-1"}, {"", "", ""}};
}

// The rows of korva-classify merged as its --merge merges them: by their cells.
bool mergeRows(const std::vector<SummaryRow>& rows, std::vector<SummaryRow>& merged,
               std::vector<std::string>& repeated, std::string& error) {
  std::vector<TableRow> cells, joined;
  for (const SummaryRow& row : rows) cells.push_back(tableRowOf(row, false));
  if (!mergeSummaryRows(cells, joined, repeated, error)) return false;
  // Cleared only once the merge has succeeded, so a refusal leaves the caller's merged rows as
  // they were.
  merged.clear();
  for (const TableRow& row : joined) merged.push_back(summaryRowOf(row));
  return true;
}

TEST(SummaryTable, RowsAreTabSeparatedUnderTheHeaderAndReadBack) {
  const std::vector<SummaryRow> rows = {
      {"obs/star.rec", {"hd1.rec", "0.011000", "-3"}, {"hd2.rec", "0.020000", "0"}},
      row("obs/none.rec", ""),
  };
  const std::string text = formatSummary(rows);
  EXPECT_EQ(text,
            "input\tbest\tbest_rms\tbest_lag\tsecond\tsecond_rms\tsecond_lag\n"
            "obs/star.rec\thd1.rec\t0.011000\t-3\thd2.rec\t0.020000\t0\n"
            "obs/none.rec\t\t0.012345\t-1\t\t\t\n");
  std::vector<SummaryRow> back;
  std::string error;
  // Starts as the opposite of the expected answer, so the check proves that parseSummary sets it.
  bool withTypes = true;
  ASSERT_TRUE(parseSummary(text, back, withTypes, error)) << error;
  EXPECT_FALSE(withTypes);
  EXPECT_EQ(formatSummary(back), text);
}

TEST(SummaryTable, TypeColumnsFollowTheOthersAndReadBack) {
  SummaryRow typed = row("obs/star.rec", "g8iii.rec");
  typed.bestType = "G8 III";
  // Only one row has a type; the other still gets both type cells, empty, because the columns
  // belong to the whole table.
  const std::vector<SummaryRow> rows = {typed, row("obs/b.rec", "")};
  const std::string text = formatSummary(rows, true);
  EXPECT_EQ(text,
            "input\tbest\tbest_rms\tbest_lag\tsecond\tsecond_rms\tsecond_lag\tbest_type\t"
            "second_type\n"
            "obs/star.rec\tg8iii.rec\t0.012345\t-1\t\t\t\tG8 III\t\n"
            "obs/b.rec\t\t0.012345\t-1\t\t\t\t\t\n");
  std::vector<SummaryRow> back;
  std::string error;
  bool withTypes = false;
  ASSERT_TRUE(parseSummary(text, back, withTypes, error)) << error;
  EXPECT_TRUE(withTypes);
  EXPECT_EQ(formatSummary(back, true), text);
  // The added row has nine cells, right for a table with types, but the header above it has seven
  // columns, so it is refused.
  EXPECT_FALSE(parseSummary(formatSummary(rows, false) + "a\tb\tc\td\te\tf\tg\th\ti\n", back,
                            withTypes, error));
}

// A shard's mark is a comment line, not a row; an input whose name starts with '#' is a row.
TEST(SummaryTable, CommentLinesAreNotRowsButAnInputNamedWithAHashIs) {
  const std::string text =
      formatSummary({row("#odd.rec", "s1"), row("b", "s2")}) + shardMarkLine({2, 4, 103});
  EXPECT_TRUE(text.ends_with("\n# korva-classify shard 2/4 of 103 inputs\n")) << text;
  std::vector<SummaryRow> back;
  std::string error;
  bool withTypes = true;
  ASSERT_TRUE(parseSummary(text, back, withTypes, error)) << error;
  EXPECT_FALSE(withTypes);
  EXPECT_EQ(formatSummary(back), formatSummary({row("#odd.rec", "s1"), row("b", "s2")}));
  const std::optional<ShardMark> mark = readShardMark("# korva-classify shard 2/4 of 103 inputs");
  ASSERT_TRUE(mark.has_value());
  EXPECT_EQ(mark->index, 2);
  EXPECT_EQ(mark->count, 4);
  EXPECT_EQ(mark->inputs, 103u);
  // Shards are numbered from 1 up to their count, so 5/4 is not read as a mark.
  EXPECT_FALSE(readShardMark("# korva-classify shard 5/4 of 103 inputs").has_value());
  std::string named;
  // Of the four shards over 103 inputs only 2/4 is present, so 1/4, 3/4 and 4/4 are missing: the
  // limit of 2 names the first two and leaves "1 more". Shard 1/1 over 7 inputs is a complete run
  // and adds nothing.
  EXPECT_EQ(missingShards({{2, 4, 103}, {1, 1, 7}}, 2, named), 3u);
  EXPECT_EQ(named, "1/4, 3/4 and 1 more of the run over 103 inputs");
}

TEST(SummaryTable, TextThatIsNoSummaryIsRefused) {
  std::vector<SummaryRow> rows;
  std::string error;
  bool withTypes = false;
  EXPECT_FALSE(parseSummary("", rows, withTypes, error));
  EXPECT_FALSE(parseSummary("a\tb\n", rows, withTypes, error));
  EXPECT_FALSE(parseSummary(std::string(kSummaryHeader) + "\na\tb\tc\n", rows, withTypes, error));
  EXPECT_NE(error.find("line 2"), std::string::npos);
}

TEST(SummaryTable, MergingShardsInAnyOrderGivesTheInputOrder) {
  // The later shard goes in first, so the sorted result cannot come from the order of the pieces.
  const std::vector<SummaryRow> shardTwo = {row("c", "s1"), row("d", "s2")};
  const std::vector<SummaryRow> shardOne = {row("a", "s3"), row("b", "s1")};
  std::vector<SummaryRow> pieces = shardTwo;
  pieces.insert(pieces.end(), shardOne.begin(), shardOne.end());
  pieces.push_back(row("b", "s1"));  // the same input twice with the same results counts once
  pieces.push_back(row("b", "s1"));
  std::vector<SummaryRow> merged;
  std::vector<std::string> repeated;
  std::string error;
  ASSERT_TRUE(mergeRows(pieces, merged, repeated, error)) << error;
  EXPECT_EQ(formatSummary(merged),
            formatSummary({row("a", "s3"), row("b", "s1"), row("c", "s1"), row("d", "s2")}));
  EXPECT_EQ(repeated, std::vector<std::string>{"b"});  // named once, however often it came
  // c already has s1 as its best match; a different one makes the merge fail instead of choosing
  // between them.
  pieces.push_back(row("c", "other"));
  EXPECT_FALSE(mergeRows(pieces, merged, repeated, error));
  EXPECT_NE(error.find("c"), std::string::npos);
}

}  // namespace
