// The layouts of a run's reports: all in one folder, spread over subfolders, or none (the summary
// alone), and what --skip-done reads back in each.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "tests/batch/batch_fixture.h"

namespace {

// Every report under `folder`, by name, with its bytes.
std::map<std::string, std::string> reportsUnder(const fs::path& folder) {
  std::map<std::string, std::string> reports;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) reports[entry.path().filename().string()] = readText(entry.path());
  }
  return reports;
}

ino_t inodeOf(const fs::path& path) {
  struct stat status {};
  stat(path.c_str(), &status);
  return status.st_ino;
}

TEST_F(BatchTest, SpreadReportsAreTheFolderReportsInSubfoldersAndSkipDoneReadsThemBack) {
  const std::string base = "--standards-dir standards --jobs 4 ";
  const CommandRun flat = classify(base + "--out flat spectra");
  ASSERT_EQ(flat.status, 0) << flat.err;
  const CommandRun spread = classify(base + "--out spread --reports spread spectra");
  ASSERT_EQ(spread.status, 0) << spread.err;
  EXPECT_EQ(spread.out, flat.out);
  EXPECT_EQ(reportsUnder(folder / "spread"), reportsUnder(folder / "flat"));
  for (const auto& entry : fs::directory_iterator(folder / "spread")) {
    EXPECT_TRUE(entry.is_directory()) << entry.path();
    EXPECT_EQ(entry.path().filename().string().size(), 2u) << entry.path();
  }
  // Read back, not written again: every report keeps its file.
  std::map<std::string, ino_t> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder / "spread")) {
    if (entry.is_regular_file()) files[entry.path().string()] = inodeOf(entry.path());
  }
  const CommandRun again = classify(base + "--out spread --reports spread --skip-done spectra");
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, flat.out);
  for (const auto& [path, inode] : files) EXPECT_EQ(inodeOf(path), inode) << path;
}

TEST_F(BatchTest, NoReportsGiveTheSameSummaryAloneAndSkipDoneKeepsItsRows) {
  const std::string base = "--standards-dir standards --jobs 4 ";
  const CommandRun flat = classify(base + "--out flat spectra");
  ASSERT_EQ(flat.status, 0) << flat.err;
  const CommandRun none =
      classify(base + "--out none --reports none --summary none.tsv spectra");
  ASSERT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(readText(folder / "none.tsv"), flat.out);
  EXPECT_FALSE(fs::exists(folder / "none"));
  // A row of the summary is kept: its input is not read again (it is gone here).
  fs::remove(folder / "spectra" / "star3.rec");
  const CommandRun again = classify(base + "--out none --reports none --skip-done --summary "
                                           "none.tsv spectra spectra/star3.rec");
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(readText(folder / "none.tsv"), flat.out);
  EXPECT_EQ(classify(base + "--reports none --skip-done spectra").err,
            "korva-classify: --skip-done with --reports none needs --summary FILE, the table it "
            "reads back\nTry 'korva-classify --help'.\n");
  EXPECT_EQ(classify(base + "--reports flat spectra").err,
            "korva-classify: --reports needs folder, spread or none, not 'flat'\nTry "
            "'korva-classify --help'.\n");
}

}  // namespace
