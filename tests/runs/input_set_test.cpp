/*
 * Checks how a command's inputs are gathered: paths and folders are expanded, normalised and put
 * in byte order without repeats, path lists are read line by line, and the inputs are cut into
 * shards. The tests that need files share a fixture that makes a folder tree before each test and
 * removes it after.
 */
#include "runs/input_set.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runs/summary_table.h"

namespace {

namespace fs = std::filesystem;

class InputSetTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folders;
    // tests of one process share the name and rely on TearDown for an empty start.
    folder = fs::temp_directory_path() / ("korva_inputs_" + std::to_string(::getpid()));
    fs::create_directories(folder / "spectra" / "nested");
  }
  void TearDown() override { fs::remove_all(folder); }

  void touch(const fs::path& path, const std::string& text = "") { std::ofstream(path) << text; }

  fs::path folder;
};

TEST_F(InputSetTest, AFolderStandsForItsSpectraNotItsReportsHiddenFilesOrSubfolders) {
  for (const char* name : {"b.rec", "a.nor", "a.acor", ".hidden.rec", "c.txt", "d.aco", "e.aco1",
                           "korva.ini", "linedata.dat", "stan.rec", "stan.nor", "x.stan.rec",
                           "types.tsv"})
    touch(folder / "spectra" / name);
  touch(folder / "spectra" / "survey.tsv", std::string(kSummaryHeader) + "\n");
  touch(folder / "spectra" / "input.txt", "input\n3800 1\n");
  const std::string spectra = (folder / "spectra").string();
  std::vector<std::string> inputs;
  std::string error;
  // b.rec is reached through the folder and again by a path with /./ in it, yet comes out once.
  // korva.ini, skipped inside the folder, is kept when named outright, and z.rec is kept though no
  // such file was made.
  ASSERT_TRUE(
      collectInputs({spectra + "/", "z.rec", spectra + "/./b.rec", "./korva.ini"}, inputs, error))
      << error;
  EXPECT_EQ(inputs, (std::vector<std::string>{spectra + "/a.nor", spectra + "/b.rec",
                                              spectra + "/c.txt", spectra + "/d.aco",
                                              spectra + "/e.aco1", spectra + "/input.txt",
                                              spectra + "/x.stan.rec", "korva.ini", "z.rec"}));
}

TEST(NormalPath, DropsDotsAndRepeatedSlashesButKeepsDotDot) {
  EXPECT_EQ(normalPath("./a//b/"), "a/b");
  EXPECT_EQ(normalPath("/x/./y"), "/x/y");
  // Where a is a symbolic link, a/../b need not be b, so the .. has to stay.
  EXPECT_EQ(normalPath("a/../b"), "a/../b");
  EXPECT_EQ(normalPath("./"), ".");
  EXPECT_EQ(normalPath("star.rec"), "star.rec");
}

TEST_F(InputSetTest, TheOrderIsByteOrderWhateverTheOrderGiven) {
  std::vector<std::string> first, second;
  std::string error;
  ASSERT_TRUE(collectInputs({"b", "B", "a", "_"}, first, error));
  ASSERT_TRUE(collectInputs({"_", "a", "B", "b", "a"}, second, error));
  // In bytes B is 0x42, _ is 0x5F and a is 0x61, so the underscore falls between upper and lower
  // case.
  EXPECT_EQ(first, (std::vector<std::string>{"B", "_", "a", "b"}));
  EXPECT_EQ(first, second);
}

TEST_F(InputSetTest, AListHasOnePathALine) {
  touch(folder / "list.txt", "a.rec\r\n\n  spaced name.nor  \nlast.rec");
  std::vector<std::string> paths;
  std::string error;
  ASSERT_TRUE(readPathList((folder / "list.txt").string(), paths, error));
  EXPECT_EQ(paths, (std::vector<std::string>{"a.rec", "spaced name.nor", "last.rec"}));
  EXPECT_FALSE(readPathList((folder / "missing.txt").string(), paths, error));
  EXPECT_NE(error.find("missing.txt"), std::string::npos);
  EXPECT_FALSE(readPathList((folder / "spectra").string(), paths, error));
}

TEST(ShardRange, PartsAreConsecutiveNearlyEqualAndCoverEveryInput) {
  for (const std::size_t count : {0u, 1u, 3u, 4u, 10u, 1001u}) {
    for (const int parts : {1, 2, 4, 7, 16}) {
      std::size_t next = 0;
      for (int index = 1; index <= parts; ++index) {
        const InputRange range = shardRange(count, index, parts);
        EXPECT_EQ(range.first, next);
        const std::size_t size = range.last - range.first;
        // For 10 inputs in 4 parts each size is 2 or 3; for 3 inputs in 7 parts it is 0 or 1, so
        // empty parts are valid.
        EXPECT_TRUE(size == count / parts || size == count / parts + 1);
        next = range.last;
      }
      EXPECT_EQ(next, count);
    }
  }
}

}  // namespace
