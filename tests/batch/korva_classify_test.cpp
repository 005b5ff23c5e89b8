/*
 * Runs the korva-classify command on small synthetic spectra and checks what a user would see: the
 * exit status, both output streams, the summary table and the report files. A test sets up files
 * under the fixture's folder, starts the program through classify() or, where shell features are
 * needed, shell(), and then reads the results back. Many checks compare whole files byte for byte
 * between two ways of doing the same work, such as one thread and eight, or one run and merged
 * shards. Status 1 stands for a run that went on without some input or standard, status 2 for one
 * that was refused.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "classify/report.h"
#include "tests/batch/batch_fixture.h"

namespace {

// Every report of a folder, by name, with its bytes.
std::vector<std::pair<std::string, std::string>> reportsIn(const fs::path& folder) {
  // Only the file name is kept, not its folder, so the lists of two different output folders can
  // be compared with ==.
  std::vector<std::pair<std::string, std::string>> reports;
  for (const auto& entry : fs::directory_iterator(folder)) {
    reports.emplace_back(entry.path().filename().string(), readText(entry.path()));
  }
  // A directory iterator gives entries in no fixed order, so equal folders could compare unequal
  // without the sort.
  std::sort(reports.begin(), reports.end());
  return reports;
}

// Counts line ends, not lines: a last line without its newline is not counted. A table of a header
// and 9 rows gives 10.
std::size_t lineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(BatchTest, OneThreadAndEightGiveTheSameReportsAndSummary) {
  // This run differs from the second in three ways at once: the thread count, a folder instead of
  // named files, and a summary on standard output instead of in a file. None of them may change a
  // byte.
  const CommandRun one = classify("--jobs 1 --standards-dir standards --out one spectra");
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.err, "");
  const CommandRun eight =
      classify("--jobs 8 --standards-dir standards --out eight --summary eight.tsv spectra/*.rec");
  ASSERT_EQ(eight.status, 0) << eight.err;
  EXPECT_EQ(eight.out, "");
  EXPECT_EQ(readText(folder / "eight.tsv"), one.out);
  EXPECT_EQ(lineCount(one.out), 1u + kInputCount);
  EXPECT_EQ(reportsIn(folder / "one"), reportsIn(folder / "eight"));
  // Two empty folders would also compare equal above, so the number of reports is checked on its
  // own.
  EXPECT_EQ(reportsIn(folder / "one").size(), static_cast<std::size_t>(kInputCount));
  const std::string report = readText(folder / "one" / "star3.acor");
  EXPECT_TRUE(report.starts_with("autoclass output for: star3.rec\n")) << report;
  // One header line, then a line for each standard.
  EXPECT_EQ(lineCount(report), 1u + kStandardCount);
}

TEST_F(BatchTest, FourShardsRunByGnuParallelAndMergedGiveTheSingleRun) {
  ASSERT_EQ(classify("--standards-dir standards --out single --summary single.tsv spectra").status,
            0);
  // The list is out of order on purpose, while the single run was given the folder. The summaries
  // can match only if the order of the rows does not depend on the order of the list. The
  // std::string in the middle lets + join the literals.
  writeText(folder / "inputs.txt", "spectra/star8.rec\nspectra/star0.rec\n" +
                                       std::string("spectra/star4.rec\nspectra/star2.rec\n") +
                                       "spectra/star1.rec\nspectra/star3.rec\n" +
                                       "spectra/star5.rec\nspectra/star7.rec\nspectra/star6.rec\n");
  // GNU parallel puts each value after ::: in place of {}, so four processes write into the same
  // folder, started out of order. Each needs its own summary file, since the merge reads them one
  // by one.
  const CommandRun shards = shell(
      "parallel --will-cite korva-classify --from-list inputs.txt --standards-dir standards"
      " --out sharded --jobs 2 --shard {}/4 --summary shard-{}.tsv ::: 4 2 3 1");
  // The exit status of parallel is not zero when a job fails, so this covers all four shards.
  ASSERT_EQ(shards.status, 0) << shards.err;
  for (int i = 1; i <= 4; ++i) {
    const std::string shard = readText(folder / ("shard-" + std::to_string(i) + ".tsv"));
    // A shard of 3 rows has 5 lines: 5 - 2 = 3. A file of fewer than two lines would wrap round to
    // a huge unsigned number, which the next check refuses as well.
    const std::size_t rows = lineCount(shard) - 2;  // under the header, above the shard's mark
    EXPECT_TRUE(rows == 2u || rows == 3u) << i;     // 9 inputs: parts of 2 or 3
    // The newline in front makes sure the mark stands on a line of its own.
    EXPECT_TRUE(
        shard.ends_with("\n# korva-classify shard " + std::to_string(i) + "/4 of 9 inputs\n"))
        << shard;
  }
  // The shards are named out of order and the result must still be the single run's table, so the
  // marks of the shards must not be carried over.
  const CommandRun merged =
      classify("--merge shard-3.tsv shard-1.tsv shard-4.tsv shard-2.tsv --summary merged.tsv");
  ASSERT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(readText(folder / "merged.tsv"), readText(folder / "single.tsv"));
  EXPECT_EQ(reportsIn(folder / "sharded"), reportsIn(folder / "single"));
  // A set with parts missing is refused, whatever else it holds, and nothing is written.
  const CommandRun incomplete =
      classify("--merge shard-3.tsv shard-1.tsv shard-1.tsv --summary part.tsv");
  // Three files are given but they hold only two different parts, as shard 1 comes twice. Parts 2
  // and 4 must be reported missing, so counting files is not enough.
  EXPECT_EQ(incomplete.status, 2);
  EXPECT_EQ(incomplete.err,
            "korva-classify: the summaries of shards 2/4 and 4/4 of the run over 9 inputs are "
            "missing; nothing merged\n");
  EXPECT_FALSE(fs::exists(folder / "part.tsv"));
  // A part of another division of the same 9 inputs, in three instead of four. Its name does not
  // match shard-*.tsv, so the merge below gets it only once.
  ASSERT_EQ(classify("--from-list inputs.txt --standards-dir standards --out sharded --shard 2/3"
                     " --summary third.tsv")
                .status,
            0);
  const CommandRun mixed = classify("--merge shard-*.tsv third.tsv");
  EXPECT_EQ(mixed.status, 2);
  // The four quarters are complete, but they do not make up for the missing thirds: each division
  // has to be whole by itself.
  EXPECT_NE(mixed.err.find("shards 1/3 and 3/3 of the run over 9 inputs are missing"),
            std::string::npos)
      << mixed.err;
}

TEST_F(BatchTest, TheSlurmArrayScriptRunsOneShardPerTask) {
  ASSERT_EQ(classify("--standards-dir standards --out single --summary single.tsv spectra").status,
            0);
  const std::string script = std::string(KORVA_SOURCE_DIR) + "/scripts/slurm-classify.sh";
  // As Slurm runs an array: each task sees its own id and the array's extent (and its step,
  // as for --array=1-5:2).
  struct Array {
    // Names the folder the script writes to. It differs between the cases, so the merge does not
    // pick up summaries of the other one.
    const char* survey;
    // The task ids in the order they are run, split into words by the shell's for loop.
    const char* ids;
    // Variable assignments put before the script's name, so they hold for that one command only.
    const char* extent;
  };
  // The ids are not shard numbers as they stand. The first array counts from 0, and the second has
  // ids 1, 3 and 5, which are (5 - 1) / 2 + 1 = 3 tasks, not 5. A wrong number would leave a part
  // missing and the merge below would be refused.
  const Array arrays[] = {
      {"survey", "2 0 1", "SLURM_ARRAY_TASK_MIN=0 SLURM_ARRAY_TASK_COUNT=3"},
      {"stepped", "5 1 3",
       "SLURM_ARRAY_TASK_MIN=1 SLURM_ARRAY_TASK_MAX=5 SLURM_ARRAY_TASK_STEP=2 "
       "SLURM_ARRAY_TASK_COUNT=3"},
  };
  for (const Array& array : arrays) {
    SCOPED_TRACE(array.survey);
    const std::string survey = array.survey;
    // Without "|| exit 1" the loop would return the status of its last task and hide an earlier
    // failure. The quotes round the script keep a source path with spaces in one piece.
    const CommandRun tasks =
        shell("ls spectra/*.rec > inputs.txt && for id in " + std::string(array.ids) +
              "; do SLURM_ARRAY_TASK_ID=$id " + array.extent + " SLURM_CPUS_PER_TASK=2 '" + script +
              "' inputs.txt " + survey + " --standards-dir standards || exit 1; done");
    ASSERT_EQ(tasks.status, 0) << tasks.err;
    const CommandRun merged =
        classify("--merge " + survey + "/summaries/*.tsv --summary " + survey + "/summary.tsv");
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(readText(folder / survey / "summary.tsv"), readText(folder / "single.tsv"));
  }
}

TEST_F(BatchTest, RunsWithNoDisplayAndNoQtPlatform) {
  // env -u removes the variables from the child's environment, so the result does not depend on
  // whether the tests are started from a desktop session.
  const CommandRun run = shell(
      "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM korva-classify --standards-dir "
      "standards --out reports spectra/star1.rec");
  EXPECT_EQ(run.status, 0) << run.err;
  // The header and the row of the one input.
  EXPECT_EQ(lineCount(run.out), 2u);
  EXPECT_TRUE(fs::exists(folder / "reports" / "star1.acor"));
}

TEST_F(BatchTest, SkipDoneDoesOnlyWhatIsMissingAndStillSummarisesAll) {
  const CommandRun first = classify("--standards-dir standards --out reports spectra");
  ASSERT_EQ(first.status, 0) << first.err;
  // Gives the second run one report to make, beside those it can read back.
  fs::remove(folder / "reports" / "star4.acor");
  // A report left by the first run is read back, not made again: a changed one shows it.
  const std::string kept = readText(folder / "reports" / "star2.acor");
  // The offset just after the header. For "autoclass output for: star2.rec" and its newline that
  // is 31 + 1 = 32.
  const std::size_t firstLine = kept.find('\n') + 1;
  std::string marked = kept.substr(0, firstLine);
  appendReportLine(marked, "std0.rec", 0.000001f, 5);
  // Continues from the third line of the old report, so the made-up line replaces the second one
  // and the number of lines stays the same. A report with a line too many would be taken as
  // damaged and made again.
  marked += kept.substr(kept.find('\n', firstLine) + 1);
  writeText(folder / "reports" / "star2.acor", marked);
  const CommandRun again = classify("--skip-done --standards-dir standards --out reports spectra");
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(readText(folder / "reports" / "star2.acor"), marked);
  EXPECT_TRUE(fs::exists(folder / "reports" / "star4.acor"));
  // The made-up value can reach the summary only from the report file, as classifying the spectrum
  // again would not give it.
  EXPECT_NE(again.out.find("spectra/star2.rec\tstd0.rec\t0.000001\t5\t"), std::string::npos)
      << again.out;
  // Inputs that were skipped keep their rows, so the second table is as long as the first.
  EXPECT_EQ(lineCount(again.out), lineCount(first.out));
  // Nothing but reports is left in the folder: no temporary of an atomic write.
  EXPECT_EQ(reportsIn(folder / "reports").size(), static_cast<std::size_t>(kInputCount));
}

TEST_F(BatchTest, TheProgressLineShowsOnATerminalOnly) {
  const std::string arguments = "--standards-dir standards --out reports --summary s.tsv spectra";
  // Standard error is captured here and is not a terminal, so nothing may appear on it.
  const CommandRun plain = classify(arguments);
  EXPECT_EQ(plain.err, "");
  // A system with no pseudo-terminals (a chroot without /dev/pts) has no terminal to show it on.
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  // The order matters: a failed open ends the test of the condition before -1 reaches the other
  // calls, and the other end can be opened only after grantpt and unlockpt.
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0 ||
      ptsname(terminal) == nullptr || access(ptsname(terminal), R_OK | W_OK) != 0) {
    // GTEST_SKIP returns from the test, so the descriptor has to be closed first.
    if (terminal >= 0) close(terminal);
    GTEST_SKIP() << "no terminal can be opened here";
  }
  // This terminal was only a trial; script opens one of its own.
  close(terminal);
  // With -e, script returns the status of the command it runs. What the command writes to its
  // terminal, standard error included, comes out on script's standard output, so the progress line
  // is looked for in shown.out.
  const CommandRun shown = shell("script -qec \"korva-classify " + arguments + "\" /dev/null");
  EXPECT_EQ(shown.status, 0) << shown.out;
  EXPECT_NE(shown.out.find(std::to_string(kInputCount) + "/" + std::to_string(kInputCount) +
                           " inputs classified, 0 failed"),
            std::string::npos)
      << shown.out;
}

}  // namespace

namespace {

// One run and what it must leave behind. In the table below status 1 goes with a summary of the
// good input, and status 2 with no summary.
struct FailureCase {
  const char* what;
  // A case may repeat one of these options, such as --out or --standards-dir; the later value is
  // the one that counts.
  const char* arguments;  // after --standards-dir standards --out out --summary summary.tsv
  int status;
  const char* message;  // a part of standard error
  // Rows are counted without the header.
  int summaryRows;      // -1: no summary at all
};

// The failure cases, each beside a good input where it has one: what is named, what is left
// out of the summary, and the exit status.
TEST_F(BatchTest, FailuresAreNamedAndTheRestOfTheRunGoesOn) {
  writeText(folder / "one-point.rec", "4000.0 1.0\n");
  // This spectrum starts at 5000, above the 4610 angstrom where the compared range ends, so it has
  // enough points but no overlap.
  writeText(folder / "red.rec", syntheticSpectrum(1, 0.0, 5000.0, 6000.0));
  writeText(folder / "standards" / "short.rec", "# nothing but\n4100 1\n");
  // The missing standard stands between two good ones, which shows that the run goes on past it.
  writeText(folder / "missing-standard.rec", "std1.rec nothere.rec std2.rec\n");
  writeText(folder / "short-standard.rec", "std1.rec short.rec\n");
  writeText(folder / "empty.rec", " \n\n");
  writeText(folder / "empty.txt", "\n");
  // A plain file where a folder is needed makes creating the folder fail for the superuser too,
  // which permission bits would not.
  writeText(folder / "a-file", "");
  writeText(folder / "korva.ini", "standards path: standards\n");
  // Opening a pipe that has no writer normally blocks, so a program that tried to read it like a
  // file would hang here instead of naming it.
  ASSERT_EQ(mkfifo((folder / "pipe.rec").c_str(), 0644), 0);
  // A FITS file cut short: its first header block alone.
  {
    std::ifstream whole(fs::path(KORVA_SOURCE_DIR) / "data/demo/fits/g2v_image_linear.fits",
                        std::ios::binary);
    // FITS files are made of blocks of 2880 bytes. The header is there, but the data it announces
    // are not.
    std::string block(2880, '\0');
    whole.read(block.data(), static_cast<std::streamsize>(block.size()));
    writeText(folder / "cut.fits", block);
  }
  writeText(folder / "standards" / "red.rec", syntheticSpectrum(2, 0.0, 5000.0, 6000.0));
  // Each of the three fails for its own reason: too few points, outside the range, and not there.
  writeText(folder / "unusable-standards.rec", "short.rec red.rec nothere.rec\n");
  writeText(folder / "one-missing.rec", "nothere.rec\n");
  fs::create_directories(folder / "other");
  // Two inputs with the same file name in different folders, which lead to the same report name.
  fs::copy_file(folder / "spectra" / "star1.rec", folder / "other" / "star1.rec");
  // The length is given because a plain C string would end at the NUL. It is 18 bytes for the
  // first line, then 17 for the second name, the NUL, the x and the newline: 18 + 17 + 3 = 38.
  writeText(folder / "nul.txt", std::string("spectra/star1.rec\nspectra/star2.rec\0x\n", 38));
  writeText(folder / "long.txt", std::string(5000, 'a') + "\n");
  writeText(folder / "huge.rec", "std1.rec\n");
  // One MiB over the limit of 64 MiB. The file begins with a good standard name, so its size is
  // the only ground for refusing it.
  fs::resize_file(folder / "huge.rec", std::uintmax_t{65} << 20);  // sparse: no room taken
  // Messages are given only as far as they are fixed; the absolute path in "looked for in /", for
  // one, depends on the machine. /dev/zero never yields a line end, so only the limit on the
  // length of a line can stop that read.
  const FailureCase cases[] = {
      {"missing input", "spectra/star1.rec spectra/missing.rec", 1,
       "spectra/missing.rec: cannot be read: no such file or directory\n", 1},
      {"input that is no plain file", "spectra/star1.rec pipe.rec", 1,
       "pipe.rec: cannot be read: it is not a regular file\n", 1},
      {"FITS input cut short", "spectra/star1.rec cut.fits", 1,
       "cut.fits: cannot be read: the file is truncated\n", 1},
      {"a workspace file named by hand is an input", "spectra/star1.rec korva.ini", 1,
       "korva.ini: holds no spectrum: no line begins with two numbers\n", 1},
      {"input of one point", "one-point.rec spectra/star1.rec", 1,
       "one-point.rec: has fewer than two points\n", 1},
      {"input beside the grid", "red.rec spectra/star1.rec", 1, "red.rec: covers too little", 1},
      {"unreadable standard", "--standards-list missing-standard.rec spectra/star1.rec", 1,
       "standard standards/nothere.rec: cannot be read; left out\n", 1},
      {"standard of one point", "--standards-list short-standard.rec spectra/star1.rec", 1,
       "standard standards/short.rec: has fewer than two points; left out\n", 1},
      {"no standard of the list in the standards folder", "--standards-dir . spectra/star1.rec", 2,
       "none of the 12 standards of stan.rec could be read from the current folder; give the "
       "folder with --standards-dir\n",
       -1},
      {"the one standard of the list missing", "--standards-list one-missing.rec spectra/star1.rec",
       2, "the one standard of one-missing.rec could not be read from standards;", -1},
      {"no standard of the list can be compared",
       "--standards-list unusable-standards.rec spectra/star1.rec", 2,
       "standard standards/red.rec: lies outside 3800 to 4610 angstrom\n"
       "korva-classify: standard standards/short.rec: has fewer than two points\n"
       "korva-classify: none of the 3 standards of unusable-standards.rec in standards can be "
       "compared\n",
       -1},
      {"unreadable list", "--standards-list none.rec spectra/star1.rec", 2,
       "cannot read the standards list none.rec (looked for in /", -1},
      {"empty list", "--standards-list empty.rec spectra/star1.rec", 2,
       "the standards list empty.rec names no standard\n", -1},
      {"unreadable input list", "--from-list none.txt", 2, "cannot read the list none.txt\n", -1},
      {"empty input list", "--from-list empty.txt", 2, "no program spectra to classify\n", -1},
      {"output folder that cannot be made", "--out a-file/reports spectra", 2,
       "the output folder a-file/reports cannot be made\n", -1},
      {"summary folder that cannot be made", "--summary a-file/s.tsv spectra", 2,
       "the output folder a-file cannot be made\n", -1},
      {"two inputs, one report", "spectra/star1.rec other/star1.rec", 2,
       "other/star1.rec and spectra/star1.rec would both write the report out/star1.acor\n", -1},
      {"bad usage", "--jobs 0 spectra", 2, "Try 'korva-classify --help'.\n", -1},
      {"input list with a NUL in a line", "--from-list nul.txt", 2,
       "cannot read the list nul.txt: line 2 holds a NUL byte, which no path holds\n", -1},
      {"endless input list", "--from-list /dev/zero", 2,
       "cannot read the list /dev/zero: line 1 is longer than 4095 bytes\n", -1},
      {"input list of a line too long for a path", "--from-list long.txt", 2,
       "cannot read the list long.txt: line 1 is longer than 4095 bytes\n", -1},
      {"standards list larger than any", "--standards-list huge.rec spectra/star1.rec", 2,
       "cannot read the standards list huge.rec: it is larger than 64 MiB, larger than any list "
       "of standards\n",
       -1},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the reports of the case before, so that the check for an empty folder speaks of this
    // run alone.
    fs::remove_all(folder / "out");
    const CommandRun run = classify(
        std::string("--standards-dir standards --out out --summary summary.tsv ") + c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    if (c.summaryRows < 0) {
      EXPECT_FALSE(fs::exists(folder / "summary.tsv"));
      // The folder may have been made before the run was refused, but no report may be in it. The
      // test for existence comes first because is_empty throws on a missing path.
      EXPECT_TRUE(!fs::exists(folder / "out") || fs::is_empty(folder / "out"));
    } else {
      const std::string summary = readText(folder / "summary.tsv");
      EXPECT_EQ(lineCount(summary), 1u + c.summaryRows) << summary;
      // The good input must have its row, with a standard named as its best match, whether it came
      // before or after the bad one.
      EXPECT_NE(summary.find("spectra/star1.rec\tstd"), std::string::npos) << summary;
    }
    // A summary left here would make the next case that expects none fail. Removing a file that
    // does not exist is no error.
    fs::remove(folder / "summary.tsv");
  }
  // A standard left out costs only its line: the others are compared as usual.
  ASSERT_EQ(classify("--standards-dir standards --out out --standards-list missing-standard.rec "
                     "spectra/star1.rec")
                .status,
            1);
  const std::string report = readText(folder / "out" / "star1.acor");
  // The header and the lines of std1 and std2; the missing standard gets no line, not even an
  // empty one.
  EXPECT_EQ(lineCount(report), 3u) << report;
  EXPECT_EQ(report.find("nothere"), std::string::npos);
}

// A forgotten --standards-dir: every list in use is checked before any work, and the reports of
// an earlier run stay as they were.
TEST_F(BatchTest, AListOfWhichNoStandardCanBeReadStopsTheRunAndKeepsEarlierReports) {
  writeText(folder / "stan.nor", "std1.rec std2.rec\n");
  // The ending selects the list: this input is compared with stan.nor, while star1.rec uses
  // stan.rec. The run therefore needs both lists.
  fs::copy_file(folder / "spectra" / "star2.rec", folder / "spectra" / "star2.nor");
  const std::string inputs = " --out out spectra/star1.rec spectra/star2.nor";
  ASSERT_EQ(classify("--standards-dir standards" + inputs).status, 0);
  // Kept to show that the refused runs below leave this report untouched.
  const std::string report = readText(folder / "out" / "star1.acor");
  const CommandRun run = classify("--summary s.tsv" + inputs);
  EXPECT_EQ(run.status, 2);
  // The whole text is compared, so both lists must be named in one run, not just the first that
  // fails.
  EXPECT_EQ(run.err,
            "korva-classify: none of the 12 standards of stan.rec could be read from the current "
            "folder; give the folder with --standards-dir\n"
            "korva-classify: none of the 2 standards of stan.nor could be read from the current "
            "folder; give the folder with --standards-dir\n");
  EXPECT_EQ(readText(folder / "out" / "star1.acor"), report);
  EXPECT_FALSE(fs::exists(folder / "s.tsv"));
  // One usable list does not make up for the other.
  writeText(folder / "stan.nor", "nothere.rec other.rec\n");
  const CommandRun half = classify("--standards-dir standards" + inputs);
  EXPECT_EQ(half.status, 2);
  EXPECT_EQ(half.err,
            "korva-classify: none of the 2 standards of stan.nor could be read from standards; "
            "give the folder with --standards-dir\n");
  EXPECT_EQ(readText(folder / "out" / "star1.acor"), report);
}

// A workspace folder given as the input: its spectra are classified, its own files are not
// inputs, and inputs are named as the user would write them.
TEST_F(BatchTest, AWorkspaceFolderContributesItsSpectraOnly) {
  // None of these holds a spectrum, so taking one as an input would add a message to standard
  // error, which is compared in full below.
  for (const char* name :
       {"korva.ini", "linedata.dat", "stan.rec", "stan.nor", "star0.acor", "old.acon"}) {
    writeText(folder / "spectra" / name, "not a spectrum\n");
  }
  // A bad file that does count as an input, to show that the folder's files are chosen by name and
  // not by whether they can be read.
  writeText(folder / "spectra" / "one-point.rec", "4000.0 1.0\n");
  // star1 and star2 are given twice, through the folder and by name in other spellings. They must
  // be recognised as the same inputs.
  const CommandRun run = shell(
      "cd spectra && korva-classify --standards-dir ../standards --standards-list ../stan.rec "
      "--out ../out . ./star1.rec .//star2.rec");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "korva-classify: one-point.rec: has fewer than two points\n");
  // One row for each good input: the repeated ones are counted once and one-point.rec has none.
  EXPECT_EQ(lineCount(run.out), 1u + kInputCount) << run.out;
  // The newline in front shows that the row begins with the bare name, with no folder before it.
  EXPECT_NE(run.out.find("\nstar0.rec\tstd"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("./"), std::string::npos) << run.out;
}

TEST_F(BatchTest, AMergeThatMeetsAnInputTwiceWarnsAndKeepsItOnce) {
  ASSERT_EQ(classify("--standards-dir standards --out out --summary one.tsv spectra").status, 0);
  // These are summaries of a full run and carry no shard mark, so the repeat is a matter for a
  // warning, not for a refusal.
  const CommandRun merged = classify("--merge one.tsv one.tsv");
  EXPECT_EQ(merged.status, 0);
  EXPECT_EQ(merged.out, readText(folder / "one.tsv"));
  EXPECT_EQ(merged.err,
            "korva-classify: warning: " + std::to_string(kInputCount) +
                " inputs appear more than once in the summaries, each kept once (the first: "
                "spectra/star0.rec)\n");
}

TEST_F(BatchTest, AFolderThatRefusesWritesStopsTheRunBeforeAnyWork) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser writes into any folder";
  fs::create_directories(folder / "locked");
  // Without the write bit the folder can still be listed and entered, but no file can be made in
  // it.
  fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  const CommandRun run = classify("--standards-dir standards --out locked spectra");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("the output folder locked cannot be written"), std::string::npos);
  // Not even the header of the summary is printed, since the run stops before it starts on the
  // inputs.
  EXPECT_EQ(run.out, "");
}

}  // namespace

namespace {

TEST_F(BatchTest, ReportsGetTheUmaskOfTheProcessOnEveryThreadAndNoOtherFileIsReplaced) {
  fs::create_directories(folder / "out");
  // Takes the place of one report before the run. Its input must fail alone while the others are
  // written.
  ASSERT_EQ(mkfifo((folder / "out" / "star5.acor").c_str(), 0644), 0);
  // The umask is set in the child shell, so the test process keeps its own.
  const CommandRun run =
      shell("umask 027 && korva-classify --jobs 8 --standards-dir standards --out out spectra");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("spectra/star5.rec: the report out/star5.acor cannot be written: it is "
                         "not a regular file, so it is left as it is\n"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(fs::is_fifo(folder / "out" / "star5.acor"));
  int reports = 0;
  for (const auto& entry : fs::directory_iterator(folder / "out")) {
    // The pipe has the mode given to mkfifo, not one set by the program.
    if (entry.is_fifo()) continue;
    ++reports;
    // The usual 0666 less the umask 027 is 0640. A report left with the 0600 of a private
    // temporary file would fail here.
    EXPECT_EQ(entry.status().permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << entry.path();
  }
  // With 9 inputs, 8 reports. The count also catches a run that wrote none, for which the loop
  // would check nothing.
  EXPECT_EQ(reports, kInputCount - 1);
}

}  // namespace
