// korva-type as a user runs it, from a shell: its summary, its exit statuses, shards and merges.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/scratch_dir.h"
#include "tests/typecmd/korva_type_runner.h"
#include "tests/typing/typing_fixture.h"
#include "typing/reference_library.h"
#include "typecmd/type_summary.h"
#include "workspace/program_version.h"

namespace fs = std::filesystem;

namespace {

// A run's summary as a table: its text without the provenance line a run ends it with.
std::string summaryText(const fs::path& path) {
  std::string text = readText(path);
  std::size_t last = text.rfind("\n# korva-type ");
  if (last != std::string::npos && text.find("; command:", last) != std::string::npos)
    text.erase(last + 1);
  return text;
}

// Adds the rows of the summary `text` to `rows`; false with the reason in `error`.
bool parseTypeSummary(const std::string& text, std::vector<TypeRow>& rows, std::string& error) {
  SummaryTable table;
  if (!readSummaryText(text, kTypeSummaryFormat, table, error)) return false;
  rows.insert(rows.end(), table.rows.begin(), table.rows.end());
  return true;
}


}  // namespace

TEST(KorvaTypeTest, WritesOneRowPerInputUnderTheHeader) {
  ScratchDir dir;
  writeStar(dir / "a.txt", 1, 1.2e4);
  writeStar(dir / "b.txt", 2, 3e-14);
  std::string err;
  ASSERT_EQ(run(dir.path(), "--summary out.tsv a.txt b.txt", err), 0) << err;
  EXPECT_EQ(err, "");
  std::vector<std::string> rows = lines(summaryText(dir / "out.tsv"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(
      rows[0].rfind("input\ttype\tteff\tlogg\tfeh\trv_kms\tquality\tnearest\tnearest_type", 0), 0u);
  EXPECT_EQ(rows[1].rfind("a.txt\t", 0), 0u);
  EXPECT_EQ(rows[2].rfind("b.txt\t", 0), 0u);
  std::vector<TypeRow> parsed;
  std::string error;
  ASSERT_TRUE(parseTypeSummary(summaryText(dir / "out.tsv"), parsed, error)) << error;
  for (const TypeRow& row : parsed) {
    EXPECT_FALSE(row.cells[0].empty());  // type
    EXPECT_FALSE(row.cells[4].empty());  // rv_kms
    EXPECT_FALSE(row.cells[6].empty());  // nearest
  }
}

TEST(KorvaTypeTest, TheSummaryEndsWithTheProgramTheLibraryAndTheCommand) {
  ScratchDir dir;
  writeStar(dir / "a b.txt", 1, 1.0);
  std::string err;
  ASSERT_EQ(run(dir.path(), "--summary out.tsv 'a b.txt'", err), 0) << err;
  std::vector<std::string> rows = lines(readText(dir / "out.tsv"));
  ASSERT_EQ(rows.size(), 3u);
  ReferenceLibrary shipped;
  std::string why;
  ASSERT_TRUE(readReferenceLibrary(shippedLibraryPath(), shipped, why)) << why;
  char checksum[16];
  std::snprintf(checksum, sizeof checksum, "%08x", static_cast<unsigned>(shipped.checksum));
  EXPECT_EQ(rows[2], std::string("# korva-type ") + kProgramVersion + "; library " +
                         shippedLibraryPath() + ", " + std::to_string(shipped.stars.size()) +
                         " stars, crc-32 " + checksum + "; command: " +
                         KORVA_TYPE_BINARY " --reference " + shippedLibraryPath() +
                         " --summary out.tsv 'a b.txt'");
  std::vector<TypeRow> parsed;
  std::string error;
  ASSERT_TRUE(parseTypeSummary(readText(dir / "out.tsv"), parsed, error)) << error;
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0].cells.back(), referenceStarName({parsed[0].cells[6], "", {}, 0, 0, 0}));
  EXPECT_NE(parsed[0].cells.back(), parsed[0].cells[6]);  // the star, beside its file
}

TEST(KorvaTypeTest, AnInputThatCannotBeTypedGetsAnEmptyRowAReasonAndStatus1) {
  ScratchDir dir;
  writeStar(dir / "good.txt", 1, 1.0);
  std::ofstream(dir / "short.txt") << "4000 1\n";
  {
    std::ofstream flat(dir / "flat.txt");
    for (int w = 3700; w <= 4700; ++w) flat << w << " 5\n";
  }
  std::string err;
  EXPECT_EQ(run(dir.path(), "--summary out.tsv good.txt short.txt missing.txt flat.txt", err), 1);
  EXPECT_NE(err.find("short.txt: fewer than two points"), std::string::npos) << err;
  EXPECT_NE(err.find("missing.txt: cannot be read: no such file or directory"), std::string::npos) << err;
  EXPECT_NE(err.find("flat.txt: has no features to type"), std::string::npos) << err;
  std::vector<std::string> rows = lines(summaryText(dir / "out.tsv"));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1], "flat.txt" + std::string(19, '\t'));
  EXPECT_EQ(rows[3], "missing.txt" + std::string(19, '\t'));
}

TEST(KorvaTypeTest, ShardsMergeIntoTheSingleRunAndSkipDoneKeepsRows) {
  ScratchDir dir;
  for (int i = 0; i < 5; ++i) writeStar(dir / ("s" + std::to_string(i) + ".txt"), i, 1.0);
  std::string err;
  ASSERT_EQ(run(dir.path(), "--summary all.tsv --jobs 3 s0.txt s1.txt s2.txt s3.txt s4.txt", err),
            0);
  for (int part = 1; part <= 2; ++part)
    ASSERT_EQ(run(dir.path(),
                  "--shard " + std::to_string(part) + "/2 --summary p" + std::to_string(part) +
                      ".tsv s0.txt s1.txt s2.txt s3.txt s4.txt",
                  err),
              0);
  ASSERT_EQ(run(dir.path(), "--merge p2.tsv p1.tsv --summary merged.tsv", err), 0) << err;
  EXPECT_EQ(summaryText(dir / "merged.tsv"), summaryText(dir / "all.tsv"));
  // A shard given three times: each of its inputs is one input met again, not two.
  const std::size_t shardRows = lines(summaryText(dir / "p1.tsv")).size() - 2;  // header, mark
  ASSERT_EQ(run(dir.path(), "--merge p1.tsv p2.tsv p1.tsv p1.tsv --summary thrice.tsv", err), 0);
  EXPECT_EQ(err, "korva-type: warning: " + std::to_string(shardRows) +
                     " inputs appear more than once in the summaries, each kept once (the first: "
                     "s0.txt)\n");
  EXPECT_EQ(summaryText(dir / "thrice.tsv"), summaryText(dir / "all.tsv"));
  fs::remove(dir / "s4.txt");  // typed again it would fail; kept, its row stays
  ASSERT_EQ(
      run(dir.path(), "--skip-done --summary all.tsv s0.txt s1.txt s2.txt s3.txt s4.txt", err), 0)
      << err;
  EXPECT_EQ(summaryText(dir / "all.tsv"), summaryText(dir / "merged.tsv"));
  // The folder itself, holding the summaries of these runs: they are not taken for spectra.
  ASSERT_EQ(run(dir.path(), "--summary again.tsv .", err), 0) << err;
  EXPECT_EQ(lines(summaryText(dir / "again.tsv")).size(), 5u);  // header and s0 .. s3
}

TEST(KorvaTypeTest, BadUsageAndAMissingLibraryStopWithStatus2) {
  ScratchDir dir;
  std::string err;
  EXPECT_EQ(run(dir.path(), "--jobs 0 a.txt", err), 2);
  EXPECT_NE(err.find("--help"), std::string::npos);
  EXPECT_EQ(run(dir.path(), "--reference nowhere.korvaref a.txt", err), 2);
  EXPECT_NE(err.find("nowhere.korvaref"), std::string::npos) << err;
}

namespace {

struct RefusalCase {
  const char* what;
  const char* arguments;  // after --reference and the shipped library
  const char* message;    // the whole of standard error
  const char* kept;       // the file that must stay as it was
};

// Before any work, a run stops on a summary that would replace what it reads, a --merge missing
// a shard, and a summary no run writes, and leaves every file as it was.
TEST(KorvaTypeTest, GuardsStopARunWithStatus2AndLeaveEveryFileAsItWas) {
  ScratchDir dir;
  writeStar(dir / "a.txt", 1, 1.0);
  writeStar(dir / "b.txt", 2, 1.0);
  fs::copy_file(shippedLibraryPath(), dir / "lib.korvaref");
  fs::create_symlink("a.txt", dir / "link.tsv");
  std::ofstream(dir / "list.txt") << "a.txt\nb.txt\n";
  std::string err;
  ASSERT_EQ(run(dir.path(), "--summary one.tsv a.txt b.txt", err), 0) << err;
  ASSERT_EQ(run(dir.path(), "--shard 1/2 --summary p1.tsv a.txt b.txt", err), 0) << err;
  std::ofstream(dir / "sparse.tsv").close();
  fs::resize_file(dir / "sparse.tsv", std::uintmax_t{2} << 30);  // 2 GB of NUL, no room taken
  const RefusalCase cases[] = {
      {"summary named as an input", "--summary a.txt a.txt b.txt",
       "the summary a.txt would replace the input a.txt; nothing was written", "a.txt"},
      {"summary through a link to an input", "--summary link.tsv a.txt b.txt",
       "the summary link.tsv would replace the input a.txt; nothing was written", "a.txt"},
      {"summary named as the library", "--reference lib.korvaref --summary lib.korvaref a.txt",
       "the summary lib.korvaref would replace the reference library lib.korvaref; nothing was "
       "written",
       "lib.korvaref"},
      {"summary named as the input list", "--from-list list.txt --summary list.txt",
       "the summary list.txt would replace the list list.txt; nothing was written", "list.txt"},
      {"merged summary named as a summary merged", "--merge one.tsv --summary one.tsv",
       "the summary one.tsv would replace one.tsv, one of the summaries merged; nothing was "
       "written",
       "one.tsv"},
      {"merge with a shard missing", "--merge p1.tsv --summary one.tsv",
       "the summary of shard 2/2 of the run over 2 inputs is missing; nothing merged", "one.tsv"},
      {"merge of a sparse file", "--merge one.tsv sparse.tsv --summary merged.tsv",
       "sparse.tsv: line 1 is longer than 65536 bytes", "one.tsv"},
      {"--skip-done over a sparse file", "--skip-done --summary sparse.tsv a.txt",
       "sparse.tsv: line 1 is longer than 65536 bytes", "p1.tsv"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = readText(dir / c.kept);
    EXPECT_EQ(run(dir.path(), c.arguments, err), 2);
    EXPECT_EQ(err, "korva-type: " + std::string(c.message) + "\n");
    EXPECT_EQ(readText(dir / c.kept), before);
    EXPECT_FALSE(fs::exists(dir / "merged.tsv"));
    EXPECT_EQ(fs::file_size(dir / "sparse.tsv"), std::uintmax_t{2} << 30);
  }
}

// A shard's summary ends with its mark, which readers skip; the leftover of a killed writer goes;
// a --jobs beyond any machine is capped, not refused.
TEST(KorvaTypeTest, ShardsAreMarkedLeftoversGoAndJobsAreCapped) {
  ScratchDir dir;
  writeStar(dir / "a.txt", 1, 1.0);
  writeStar(dir / "b.txt", 2, 1.0);
  writeStar(dir / "c.txt", 3, 1.0);
  std::ofstream(dir / ".korva-save-Ab12Cd") << "half a summary";  // no writer holds it
  std::string err;
  ASSERT_EQ(run(dir.path(), "--jobs 99999999999 --shard 2/2 --summary p2.tsv .", err), 0) << err;
  EXPECT_EQ(err, "");
  EXPECT_FALSE(fs::exists(dir / ".korva-save-Ab12Cd"));
  const std::vector<std::string> rows = lines(summaryText(dir / "p2.tsv"));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1].rfind("b.txt\t", 0), 0u);
  EXPECT_EQ(rows[3], "# korva-type shard 2/2 of 3 inputs");
  std::vector<TypeRow> parsed;
  std::string error;
  ASSERT_TRUE(parseTypeSummary(summaryText(dir / "p2.tsv"), parsed, error)) << error;
  EXPECT_EQ(parsed.size(), 2u);
}

// Thread stacks of 600 MB in 2 GB of address space: the system makes only a few threads.
TEST(KorvaTypeTest, ARunGoesOnWithTheThreadsTheSystemMakesAndSaysSo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
  ScratchDir dir;
  for (int i = 0; i < 8; ++i) writeStar(dir / ("s" + std::to_string(i) + ".txt"), i, 1.0);
  std::string err;
  ASSERT_EQ(run(dir.path(), "--jobs 1 --summary single.tsv .", err), 0) << err;
  ASSERT_EQ(run(dir.path(), "--jobs 20000 --summary many.tsv .", err,
                "ulimit -v 2000000 && ulimit -s 600000 && "),
            0)
      << err;
  EXPECT_NE(err.find(" threads could be made; the run went on with "), std::string::npos) << err;
  EXPECT_EQ(summaryText(dir / "many.tsv"), summaryText(dir / "single.tsv"));
}

// The list reader of korva-classify guards korva-type's lists too.
TEST(KorvaTypeTest, AListNoRealListIsLikeIsRefused) {
  ScratchDir dir;
  writeStar(dir / "a.txt", 1, 1.0);
  std::ofstream(dir / "nul.lst", std::ios::binary) << std::string("a.txt\0b.txt\n", 12);
  std::string err;
  EXPECT_EQ(run(dir.path(), "--from-list nul.lst", err), 2);
  EXPECT_EQ(err,
            "korva-type: cannot read the list nul.lst: line 1 holds a NUL byte, which no path "
            "holds\n");
  EXPECT_EQ(run(dir.path(), "--from-list /dev/zero", err), 2);
  EXPECT_EQ(err, "korva-type: cannot read the list /dev/zero: line 1 is longer than 4095 bytes\n");
}

}  // namespace

namespace {

// An input that is a FIFO is named as one that cannot be typed; nothing waits for a writer.
TEST(KorvaTypeTest, AFifoGivenAsAnInputIsNamedNotWaitedFor) {
  ScratchDir dir;
  writeStar(dir / "a.txt", 1, 1.0);
  ASSERT_EQ(mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
  std::string err;
  EXPECT_EQ(run(dir.path(), "--summary out.tsv a.txt pipe.txt", err, "timeout 60 "), 1);
  EXPECT_EQ(err, "korva-type: pipe.txt: cannot be read: it is not a regular file\n");
  EXPECT_EQ(lines(summaryText(dir / "out.tsv")).size(), 3u);
}

}  // namespace

namespace {

// Pixels an archive's own mask leaves out are said as korva-classify and the window say them.
TEST(KorvaTypeTest, MaskedArchivePixelsAreWarnedOf) {
  ScratchDir dir;
  fs::copy_file(fs::path(KORVA_SOURCE_DIR) / "tests/workspace/fixtures/fits" /
                    "archive_lamost_dr8_table.fits",
                dir / "lamost.fits");
  std::string err;
  run(dir.path(), "--summary out.tsv lamost.fits", err);
  EXPECT_EQ(err.rfind("korva-type: warning: lamost.fits: 2 pixels masked or of inverse variance 0 "
                      "were left out\n",
                      0),
            0u)
      << err;
}

}  // namespace

namespace {

// The Slurm array script, its tasks run by hand as Slurm would run them (each with its own id,
// in any order), gives the single run's table once merged.
TEST(KorvaTypeTest, TheSlurmArrayScriptTypesOneShardPerTask) {
  ScratchDir dir;
  for (int i = 1; i <= 5; ++i) writeStar(dir / ("s" + std::to_string(i) + ".txt"), i, 1.0);
  std::string err;
  ASSERT_EQ(run(dir.path(), "--summary single.tsv s1.txt s2.txt s3.txt s4.txt s5.txt", err), 0)
      << err;
  const std::string script = std::string(KORVA_SOURCE_DIR) + "/scripts/slurm-type.sh";
  const std::string tasks =
      "cd '" + dir.path().string() +
      "' && ls s*.txt > inputs.txt && for id in 2 0 1; do "
      "SLURM_ARRAY_TASK_ID=$id SLURM_ARRAY_TASK_MIN=0 SLURM_ARRAY_TASK_COUNT=3 "
      "SLURM_CPUS_PER_TASK=2 KORVA_TYPE='" KORVA_TYPE_BINARY "' '" +
      script + "' inputs.txt survey --reference '" + shippedLibraryPath() + "' || exit 1; done";
  ASSERT_EQ(std::system(tasks.c_str()), 0);
  EXPECT_TRUE(fs::exists(dir / "survey/summaries/shard-3.tsv"));
  ASSERT_EQ(run(dir.path(), "--merge survey/summaries/shard-*.tsv --summary merged.tsv", err), 0)
      << err;
  EXPECT_EQ(readText(dir / "merged.tsv"), summaryText(dir / "single.tsv"));
  // Without an array task id the script says how it is submitted.
  const std::string bare =
      "env -u SLURM_ARRAY_TASK_ID '" + script + "' inputs.txt survey 2>/dev/null";
  const int status = std::system(bare.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
}

// The rows of the summary's journal, which a run keeps beside the summary as inputs are typed.
std::size_t journalRows(const fs::path& journal) {
  const std::string text = readText(journal);
  const auto ends = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  return ends > 0 ? ends - 1 : 0;
}

// A run killed with SIGKILL part-way keeps the rows typed so far, and --skip-done goes on from
// there: the inputs already typed are not read again (they are gone here) and the summary is the
// one a run without the kill writes.
TEST(KorvaTypeTest, ARunKilledPartWayResumesWhereItStopped) {
  ScratchDir dir;
  constexpr int kStars = 800;
  fs::create_directories(dir / "stars");
  for (int i = 0; i < kStars; ++i) {
    writeStar(dir / "stars" / ("s" + std::to_string(i) + ".txt"), i % 40, 1.0);
  }
  std::string err;
  ASSERT_EQ(run(dir.path(), "--summary whole.tsv stars", err), 0) << err;

  const fs::path journal = dir / ".part.tsv.korva-rows";
  const std::string library = shippedLibraryPath();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    execl(KORVA_TYPE_BINARY, KORVA_TYPE_BINARY, "--reference", library.c_str(), "--jobs", "1",
          "--summary", "part.tsv", "stars", static_cast<char*>(nullptr));
    _exit(127);
  }
  while (journalRows(journal) < 20 && waitpid(child, nullptr, WNOHANG) == 0) usleep(1000);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it could be killed";
  EXPECT_FALSE(fs::exists(dir / "part.tsv"));
  const std::size_t kept = journalRows(journal);
  ASSERT_GE(kept, 20u);
  ASSERT_LT(kept, static_cast<std::size_t>(kStars));

  // What the journal holds is not typed again: those inputs can go.
  std::vector<TypeRow> rows;
  std::string error;
  std::string text = readText(journal);
  text.resize(text.rfind('\n') + 1);
  ASSERT_TRUE(parseTypeSummary(text, rows, error)) << error;
  for (const TypeRow& row : rows) fs::remove(dir / row.input);
  std::string inputs;
  for (int i = 0; i < kStars; ++i) inputs += " stars/s" + std::to_string(i) + ".txt";
  ASSERT_EQ(run(dir.path(), "--skip-done --summary part.tsv" + inputs, err), 0) << err;
  EXPECT_EQ(err, "");
  EXPECT_EQ(summaryText(dir / "part.tsv"), summaryText(dir / "whole.tsv"));
  EXPECT_FALSE(fs::exists(journal));
}

// The run machinery korva-type shares with korva-classify: the summary proven writable before
// any work, a second run on the same summary stopped, names a row cannot hold refused, --skip-done
// saying which old rows it leaves out, and the one option grammar.
TEST(KorvaTypeTest, TheSummaryIsSettledBeforeAnyWorkAndHeldForTheRun) {
  ScratchDir dir;
  writeStar(dir / "a.txt", 1, 1.0);
  writeStar(dir / "b.txt", 2, 1.0);
  std::ofstream(dir / "a-file") << "x";
  std::string err;
  // missing.txt would be named if any input were read.
  EXPECT_EQ(run(dir.path(), "--summary a-file/s.tsv a.txt missing.txt", err), 2);
  EXPECT_EQ(err, "korva-type: the output folder a-file cannot be made\n");

  const int held = open((dir / ".s.tsv.korva-rows").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(held, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(held, F_SETLK, &lock), 0);
  EXPECT_EQ(run(dir.path(), "--summary s.tsv a.txt", err), 2);
  close(held);
  EXPECT_EQ(err, "korva-type: the summary s.tsv is being written by another run (process " +
                     std::to_string(getpid()) + "); wait for it to end or choose another --summary\n");
  EXPECT_FALSE(fs::exists(dir / "s.tsv"));

  fs::copy_file(dir / "b.txt", dir / "odd\tname.txt");
  EXPECT_EQ(run(dir.path(), "--summary s.tsv a.txt b.txt odd*", err), 1);
  EXPECT_EQ(err,
            "korva-type: odd\\tname.txt: its name holds a tab or a line end, which the summary "
            "cannot hold\n");
  EXPECT_EQ(lines(summaryText(dir / "s.tsv")).size(), 3u);
  EXPECT_EQ(run(dir.path(), "--skip-done --summary s.tsv a.txt", err), 0);
  EXPECT_EQ(err,
            "korva-type: warning: --skip-done leaves out 1 row of the old summary s.tsv, whose "
            "input this run does not have (b.txt)\n");

  const std::string version = std::string("korva-type ") + kProgramVersion + "\n";
  EXPECT_EQ(run(dir.path(), "--version > version.txt", err), 0);
  EXPECT_EQ(readText(dir / "version.txt"), version);
  EXPECT_EQ(run(dir.path(), "a.txt --frobnicate", err), 2);
  EXPECT_EQ(err, "korva-type: unknown option --frobnicate\nTry 'korva-type --help'.\n");
  EXPECT_EQ(run(dir.path(), "a.txt --summary", err), 2);
  EXPECT_EQ(err, "korva-type: option --summary needs a value\nTry 'korva-type --help'.\n");
  fs::copy_file(dir / "a.txt", dir / "-dash.txt");
  EXPECT_EQ(run(dir.path(), "--jobs=2 --summary=d.tsv -- -dash.txt", err), 0) << err;
  EXPECT_EQ(lines(readText(dir / "d.tsv")).at(1).rfind("-dash.txt\t", 0), 0u);
}

// The list checks korva-type shares with korva-classify: a list that names no file stops the
// run, a list given as a spectrum gets the hint of --from-list.
TEST(KorvaTypeTest, AListThatNamesNoFileStopsAndAListGivenAsASpectrumGetsAHint) {
  ScratchDir dir;
  writeStar(dir / "a.txt", 1, 1.0);
  std::ofstream(dir / "index.csv") << "name,type\na,G2 V\n";
  std::ofstream(dir / "list.txt") << "a.txt\n";
  std::string err;
  EXPECT_EQ(run(dir.path(), "--from-list index.csv", err), 2);
  EXPECT_EQ(err,
            "korva-type: the list index.csv does not look like a list of paths: none of its 2 "
            "lines names a file (one path a line, relative to the current folder)\n");
  EXPECT_EQ(run(dir.path(), "--summary s.tsv list.txt", err), 1);
  EXPECT_EQ(err,
            "korva-type: list.txt: holds no spectrum: no line begins with two numbers; it looks like "
            "a list of paths: give it with --from-list\n");
}

// A link another user planted at the summary's name in a shared folder is not followed: the run
// stops before any work and the file it leads to stays.
TEST(KorvaTypeTest, ALinkAnotherUserPlantedInASharedFolderIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can make a link of another user's";
  ScratchDir dir;
  writeStar(dir / "a.txt", 1, 1.0);
  fs::create_directories(dir / "shared");
  fs::permissions(dir / "shared", fs::perms::all | fs::perms::sticky_bit);
  std::ofstream(dir / "precious.txt") << "keep me\n";
  fs::create_symlink(dir / "precious.txt", dir / "shared" / "sum.tsv");
  ASSERT_EQ(lchown((dir / "shared" / "sum.tsv").c_str(), 65534, 65534), 0);
  std::string err;
  EXPECT_EQ(run(dir.path(), "--summary shared/sum.tsv a.txt", err), 2);
  EXPECT_EQ(err.rfind("korva-type: the summary shared/sum.tsv is a link that another user made in "
                      "shared, a folder all may write; it is not followed",
                      0),
            0u)
      << err;
  EXPECT_EQ(readText(dir / "precious.txt"), "keep me\n");
}

}  // namespace
