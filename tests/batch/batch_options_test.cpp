/*
 * Checks that a command line turns into the right BatchOptions, or into a refusal with a message.
 * The tests hand their words to parse, which calls parseBatchOptions and brings back its verdict,
 * the options and the error in one value. Accepted lines are compared field by field, while
 * refused ones need no more than some error text. The last test searches the help text itself.
 */
#include "batch/batch_options.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

struct Parsed {
  bool ok;
  BatchOptions options;
  std::string error;
};

// The arguments are taken by value so that the program name can go in front, where argv has it; an
// empty list thus still gives a count of 1.
Parsed parse(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "korva-classify");
  Parsed parsed{};
  parsed.ok = parseBatchOptions(static_cast<int>(arguments.size()), arguments.data(),
                                parsed.options, parsed.error);
  return parsed;
}

TEST(BatchOptions, TakeEveryOptionWithItsValue) {
  const Parsed parsed =
      parse({"a.rec", "--from-list", "list.txt", "--standards-list=stan.nor", "--standards-dir",
             "std", "--out", "reports", "--summary", "table.tsv", "--jobs", "8", "--shard", "3/4",
             "--skip-done", "b.nor", "--", "--odd-name"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  const BatchOptions& o = parsed.options;
  // Inputs keep the order given, may stand between options, and may begin with dashes after a lone
  // --.
  EXPECT_EQ(o.inputs, (std::vector<std::string>{"a.rec", "b.nor", "--odd-name"}));
  EXPECT_EQ(o.fromList, "list.txt");
  EXPECT_EQ(o.standardsList, "stan.nor");
  EXPECT_EQ(o.standardsDir, "std");
  EXPECT_EQ(o.outDir, "reports");
  EXPECT_EQ(o.summary, "table.tsv");
  EXPECT_EQ(o.jobs, 8);
  EXPECT_EQ(o.shardIndex, 3);
  EXPECT_EQ(o.shardCount, 4);
  EXPECT_TRUE(o.skipDone);
  EXPECT_FALSE(o.merge);
}

TEST(BatchOptions, DefaultsAreTheCurrentFolderAllCoresAndStandardOutput) {
  const Parsed parsed = parse({"a.rec"});
  ASSERT_TRUE(parsed.ok);
  EXPECT_EQ(parsed.options.standardsDir, ".");
  EXPECT_EQ(parsed.options.outDir, ".");
  EXPECT_EQ(parsed.options.summary, "-");
  EXPECT_EQ(parsed.options.jobs, 0);
  EXPECT_EQ(parsed.options.shardCount, 1);
}

// More threads than an int counts is a whole number all the same: it asks for the most, which the
// run then caps.
TEST(BatchOptions, JobsBeyondAnyCountAskForTheMost) {
  // The first number overflows a 32-bit int but fits in 64 bits, the second overflows 64 bits as
  // well, so the clamp must hold for both.
  for (const char* jobs : {"99999999999", "123456789012345678901234567890"}) {
    const Parsed parsed = parse({"--jobs", jobs, "a"});
    ASSERT_TRUE(parsed.ok) << jobs << ": " << parsed.error;
    EXPECT_EQ(parsed.options.jobs, std::numeric_limits<int>::max()) << jobs;
  }
}

TEST(BatchOptions, RefuseBadUsageWithAReason) {
  // Shard numbers run from 1 to the count, so 0/4 and 5/4 fail where 3/4 passes above. 000 is
  // still zero, and --out= lacks its value just as a final --out does.
  const std::vector<std::vector<const char*>> cases = {
      {},
      {"--jobs", "0", "a"},
      {"--jobs", "many", "a"},
      {"--jobs", "000", "a"},
      {"--shard", "0/4", "a"},
      {"--shard", "5/4", "a"},
      {"--shard", "2", "a"},
      {"--shard", "1/4x", "a"},
      {"--frobnicate", "a"},
      {"a", "--out"},
      {"a", "--out="},
      {"--merge"},
      {"--merge", "--from-list", "l", "a"},
  };
  for (const auto& arguments : cases) {
    const Parsed parsed = parse(arguments);
    EXPECT_FALSE(parsed.ok) << (arguments.empty() ? "(none)" : arguments.front());
    EXPECT_FALSE(parsed.error.empty());
  }
}

TEST(BatchOptions, HelpNeedsNothingElse) {
  const Parsed parsed = parse({"--help"});
  EXPECT_TRUE(parsed.ok);
  EXPECT_TRUE(parsed.options.help);
}

// The help names every file of a workspace that a folder given as input leaves out.
TEST(BatchOptions, HelpNamesTheWorkspaceFilesAFolderLeavesOut) {
  const std::string usage = batchUsage();
  const std::size_t folder = usage.find("A FOLDER stands");
  ASSERT_NE(folder, std::string::npos);
  // Without the second heading find gives npos, the length stays far beyond the text, and substr
  // takes all the rest.
  const std::string help = usage.substr(folder, usage.find("A SPECTRUM") - folder);
  for (const char* name : {"stan.rec", "stan.nor", "korva.ini", "linedata.dat", "types.tsv"}) {
    EXPECT_NE(help.find(name), std::string::npos) << name;
  }
}

}  // namespace
