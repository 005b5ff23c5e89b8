// How a run writes its reports into a folder it may share: atomically, never through a link,
// leaving no temporary of a killed run, and taking back with --skip-done only whole reports.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "tests/batch/batch_fixture.h"

namespace {

TEST_F(BatchTest, AReportNameThatIsALinkIsLeftAsItIsAndNothingIsWrittenThroughIt) {
  fs::create_directories(folder / "out");
  fs::create_directories(folder / "victim");
  writeText(folder / "victim" / "precious", "precious\n");
  fs::create_symlink("../victim/precious", folder / "out" / "star1.acor");
  fs::create_symlink("../victim/absent", folder / "out" / "star2.acor");
  const CommandRun run = classify("--standards-dir standards --out out --summary s.tsv spectra");
  EXPECT_EQ(run.status, 1);
  for (const char* report : {"star1", "star2"}) {
    EXPECT_NE(run.err.find(std::string("spectra/") + report + ".rec: the report out/" + report +
                           ".acor cannot be written: it is a symbolic link, which is not "
                           "followed here, so it is left as it is\n"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(fs::is_symlink(folder / "out" / (std::string(report) + ".acor")));
  }
  EXPECT_EQ(readText(folder / "victim" / "precious"), "precious\n");
  EXPECT_FALSE(fs::exists(folder / "victim" / "absent"));
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
}

// Temporaries of writers that were killed go when the next run starts; one whose writer is
// alive (here this test, holding its lock) stays.
TEST_F(BatchTest, ARunRemovesTheTemporariesOfKilledRunsOnly) {
  fs::create_directories(folder / "out");
  writeText(folder / "out" / ".korva-save-dead01", "autoclass output for: star1.rec\n");
  writeText(folder / "out" / ".korva-save-dead02", "");
  writeText(folder / ".korva-save-dead03", "input\tbest\n");
  writeText(folder / "out" / ".korva-save-alive1", "being written\n");
  writeText(folder / "out" / ".korva-saved-notours", "kept\n");
  const int alive = open((folder / "out" / ".korva-save-alive1").c_str(), O_RDONLY);
  ASSERT_GE(alive, 0);
  ASSERT_EQ(flock(alive, LOCK_EX), 0);
  const CommandRun run = classify("--standards-dir standards --out out --summary s.tsv spectra");
  EXPECT_EQ(run.status, 0) << run.err;
  close(alive);
  EXPECT_FALSE(fs::exists(folder / "out" / ".korva-save-dead01"));
  EXPECT_FALSE(fs::exists(folder / "out" / ".korva-save-dead02"));
  EXPECT_FALSE(fs::exists(folder / ".korva-save-dead03"));
  EXPECT_EQ(readText(folder / "out" / ".korva-save-alive1"), "being written\n");
  EXPECT_TRUE(fs::exists(folder / "out" / ".korva-saved-notours"));
}

// A report cut short by a crash (the system may keep its name and lose the tail, or all of
// it) is made again by --skip-done; one that reads back whole is kept as it is.
TEST_F(BatchTest, SkipDoneRedoesEveryReportThatDoesNotReadBackWhole) {
  ASSERT_EQ(classify("--standards-dir standards --out out spectra").status, 0);
  const std::string whole = readText(folder / "out" / "star1.acor");
  const std::size_t header = whole.find('\n') + 1;
  const std::size_t lastLine = whole.rfind('\n', whole.size() - 2) + 1;
  struct Damage {
    const char* what;
    std::string text;
  };
  const Damage damages[] = {
      {"empty", ""},
      {"its header only", whole.substr(0, header)},
      {"its last line missing", whole.substr(0, lastLine)},
      {"its last line cut in its value", whole.substr(0, lastLine + 25)},
      {"its last line end missing", whole.substr(0, whole.size() - 1)},
      {"zeros in place of its tail", whole.substr(0, header) + std::string(200, '\0')},
      {"a line more", whole + whole.substr(lastLine)},
      {"another input's header", "autoclass output for: star2.rec\n" + whole.substr(header)},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    writeText(folder / "out" / "star1.acor", damage.text);
    const CommandRun run = classify("--skip-done --standards-dir standards --out out spectra");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readText(folder / "out" / "star1.acor"), whole);
  }
  // A link at the report's name is not taken as done either: it is named and left.
  fs::rename(folder / "out" / "star1.acor", folder / "kept.acor");
  fs::create_symlink("../kept.acor", folder / "out" / "star1.acor");
  const CommandRun linked = classify("--skip-done --standards-dir standards --out out spectra");
  EXPECT_EQ(linked.status, 1);
  EXPECT_NE(linked.err.find("it is a symbolic link"), std::string::npos) << linked.err;
}

}  // namespace
