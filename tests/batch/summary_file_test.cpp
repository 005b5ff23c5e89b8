// The summary's file from a run's start to its end: a link planted at its name in a shared folder,
// a summary that cannot be written, a second run on the same summary, names a row cannot hold,
// and the option grammar that both commands share.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "tests/batch/batch_fixture.h"
#include "workspace/program_version.h"

namespace {

constexpr uid_t kOtherUser = 65534;  // nobody

struct LinkCase {
  const char* what;
  bool sharedFolder;  // sticky and writable by all
  bool othersLink;    // made by another user
  bool followed;
};

// A link at the summary's name is followed only where the system's protection of shared folders
// would follow it; otherwise the run stops before any work and the file it leads to stays.
TEST_F(BatchTest, ALinkAnotherUserPlantedInASharedFolderIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can make a link of another user's";
  const LinkCase cases[] = {
      {"another user's link in a shared folder", true, true, false},
      {"one's own link in a shared folder", true, false, true},
      {"another user's link in a folder of one's own", false, true, true},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path shared = folder / "shared";
    fs::remove_all(shared);
    fs::create_directories(shared);
    if (c.sharedFolder) fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    writeText(folder / "precious.txt", "keep me\n");
    fs::create_symlink(folder / "precious.txt", shared / "sum.tsv");
    if (c.othersLink) {
      ASSERT_EQ(lchown((shared / "sum.tsv").c_str(), kOtherUser, kOtherUser), 0);
    }
    const CommandRun run = classify("--standards-dir standards --out out --summary shared/sum.tsv "
                                    "spectra");
    EXPECT_EQ(run.status, c.followed ? 0 : 2) << run.err;
    EXPECT_EQ(readText(folder / "precious.txt") == "keep me\n", !c.followed);
    if (!c.followed) {
      EXPECT_NE(run.err.find("korva-classify: the summary shared/sum.tsv is a link that another "
                             "user made in shared, a folder all may write; it is not followed"),
                std::string::npos)
          << run.err;
      EXPECT_FALSE(fs::exists(folder / "out"));
    }
  }
}

// A summary that cannot be written stops the run before any input is read: nothing is lost at
// the end.
TEST_F(BatchTest, ASummaryThatCannotBeWrittenStopsTheRunBeforeAnyWork) {
  fs::create_directories(folder / "table");
  const CommandRun run =
      classify("--standards-dir standards --out out --summary table spectra missing.rec");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "korva-classify: cannot write the summary over what is not a regular file: table\n");
  EXPECT_FALSE(fs::exists(folder / "out"));
}

// A second run on a summary that a run is writing says who holds it and does nothing.
TEST_F(BatchTest, ASecondRunOnTheSameSummaryStopsAndNamesTheFirst) {
  const int held = open((folder / ".sum.tsv.korva-rows").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(held, 0);
  // A lock of this process is one another process's run meets.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(held, F_SETLK, &lock), 0);
  const CommandRun run = classify("--standards-dir standards --out out --summary sum.tsv spectra");
  close(held);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "korva-classify: the summary sum.tsv is being written by another run (process " +
                         std::to_string(getpid()) +
                         "); wait for it to end or choose another --summary\n");
  EXPECT_FALSE(fs::exists(folder / "sum.tsv"));
  EXPECT_FALSE(fs::exists(folder / "out"));
  // Once it is free, a run goes on and leaves no journal behind.
  ASSERT_EQ(classify("--standards-dir standards --out out --summary sum.tsv spectra").status, 0);
  EXPECT_FALSE(fs::exists(folder / ".sum.tsv.korva-rows"));
  const std::string summary = readText(folder / "sum.tsv");
  EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n'), kInputCount + 1);
}

struct JournalCase {
  const char* what;
  const char* message;  // standard error after "korva-classify: "
};

// The rows' file beside the summary has a name known in advance: what another user may have put
// there is never written through, and a loop of links at the summary's name is named as one.
TEST_F(BatchTest, WhatStandsAtTheRowsFileOrALoopAtTheSummaryStopsTheRun) {
  const std::string base = "--standards-dir standards --out out --summary sum.tsv spectra";
  writeText(folder / "victim.txt", "keep me\n");
  const JournalCase cases[] = {
      {"a link at the rows' file",
       "the rows of the summary sum.tsv cannot be kept in .sum.tsv.korva-rows: it is a symbolic "
       "link\n"},
      {"a second name of another file at the rows' file",
       "the rows of the summary sum.tsv cannot be kept in .sum.tsv.korva-rows: a file that is "
       "not yours alone is there; remove it\n"},
      {"a loop of links at the summary", "the summary sum.tsv is a loop of symbolic links\n"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    fs::remove(folder / ".sum.tsv.korva-rows");
    fs::remove(folder / "sum.tsv");
    if (i == 0) fs::create_symlink(folder / "victim.txt", folder / ".sum.tsv.korva-rows");
    if (i == 1) fs::create_hard_link(folder / "victim.txt", folder / ".sum.tsv.korva-rows");
    if (i == 2) fs::create_symlink("sum.tsv", folder / "sum.tsv");
    const CommandRun run = classify(base);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, std::string("korva-classify: ") + cases[i].message);
    EXPECT_EQ(readText(folder / "victim.txt"), "keep me\n");
    EXPECT_FALSE(fs::exists(folder / "out"));
  }
}

// --skip-done over fewer inputs says that the old summary's other rows are not kept.
TEST_F(BatchTest, SkipDoneSaysWhichRowsOfTheOldSummaryItLeavesOut) {
  const std::string base = "--standards-dir standards --out out --summary sum.tsv ";
  ASSERT_EQ(classify(base + "spectra").status, 0);
  const CommandRun run =
      classify("--skip-done " + base + "spectra/star0.rec spectra/star1.rec spectra/star2.rec");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "korva-classify: warning: --skip-done leaves out " +
                         std::to_string(kInputCount - 3) +
                         " rows of the old summary sum.tsv, whose inputs this run does not have "
                         "(the first: spectra/star3.rec)\n");
}

// A name a summary row cannot hold is refused for that input, named so that it can be read.
TEST_F(BatchTest, AnInputNamedWithATabOrALineEndIsRefusedAndNamedPrintably) {
  fs::copy_file(folder / "spectra" / "star1.rec", folder / "spectra" / "odd\tname.rec");
  fs::copy_file(folder / "spectra" / "star2.rec", folder / "spectra" / "odd\nname.rec");
  const CommandRun run = classify("--standards-dir standards --out out --summary sum.tsv spectra");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("korva-classify: spectra/odd\\tname.rec: its name holds a tab or a line "
                         "end, which the summary cannot hold\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("korva-classify: spectra/odd\\nname.rec: its name"), std::string::npos);
  const std::string summary = readText(folder / "sum.tsv");
  EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n'), kInputCount + 1) << summary;
}

// A list that names no file, a list given as a spectrum, and a folder's subfolders are each said
// for what they are.
TEST_F(BatchTest, ListsAndFoldersThatAreNotWhatTheySeemAreSaidSo) {
  writeText(folder / "index.csv", "name,type\nstar0,G2 V\n");
  const CommandRun table = classify("--standards-dir standards --out out --from-list index.csv");
  EXPECT_EQ(table.status, 2);
  EXPECT_EQ(table.err,
            "korva-classify: the list index.csv does not look like a list of paths: none of its 2 "
            "lines names a file (one path a line, relative to the current folder)\n");
  EXPECT_FALSE(fs::exists(folder / "out"));

  writeText(folder / "list.txt", "spectra/star0.rec\nspectra/star1.rec\n");
  fs::create_directories(folder / "spectra" / "old");
  fs::create_directories(folder / "spectra" / "new");
  const CommandRun mixed = classify("--standards-dir standards --out out list.txt spectra");
  EXPECT_EQ(mixed.status, 1);
  EXPECT_EQ(mixed.err,
            "korva-classify: warning: the folders given hold 2 subfolders, which are not searched "
            "(the first: spectra/new); name them to take their spectra too\n"
            "korva-classify: list.txt: holds no spectrum: no line begins with two numbers; it looks "
            "like a list of paths: give it with --from-list\n");
}

struct GrammarCase {
  const char* arguments;
  int status;
  const char* err;  // the whole of standard error
  const char* out;  // the start of standard output
};

// One grammar of options: "--opt VALUE", "--opt=VALUE" and "--"; an unknown option is named as
// one, wherever it stands.
TEST_F(BatchTest, OptionsFollowOneGrammarAndTheVersionIsTheProgramsOwn) {
  const std::string version = std::string("korva-classify ") + kProgramVersion + "\n";
  const GrammarCase cases[] = {
      {"--version", 0, "", version.c_str()},
      {"spectra --frobnicate", 2,
       "korva-classify: unknown option --frobnicate\nTry 'korva-classify --help'.\n", ""},
      {"spectra --out", 2,
       "korva-classify: option --out needs a value\nTry 'korva-classify --help'.\n", ""},
      {"--merge=yes a.tsv", 2,
       "korva-classify: option --merge takes no value\nTry 'korva-classify --help'.\n", ""},
      {"--jobs=2 --standards-dir=standards --out out -- spectra/star0.rec", 0, "", "input\t"},
  };
  for (const GrammarCase& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CommandRun run = classify(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << run.out;
  }
}

}  // namespace
