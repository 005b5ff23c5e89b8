// What stops a run before any work or keeps it going: outputs that would replace what the run
// reads, files no real list or summary is like, and a system that refuses threads.
#include <gtest/gtest.h>

#include <string>

#include "tests/batch/batch_fixture.h"

namespace {

// One command line that must be refused. The test puts the program's name before the message and
// "; nothing was written" after it, then compares standard error whole, so a case gives only the
// part between.
struct ReplacingCase {
  const char* what;
  const char* arguments;  // after --standards-dir standards --out out
  const char* message;    // standard error after "korva-classify: "
  const char* kept;       // the file that must stay as it was
};

// Arguments are appended after --out out. Two cases give --out a second time and expect a report
// in spectra, so the later option has to count.
TEST_F(BatchTest, ASummaryOrReportThatWouldReplaceAFileOfTheRunStopsItBeforeAnyWork) {
  fs::create_directories(folder / "out");
  // The report of spectra/star1.rec in out is out/star1.acor, so this copy of the list lies
  // exactly where that report would go.
  fs::copy_file(folder / "stan.rec", folder / "out" / "star1.acor");
  // An input already named like a report: with --out spectra, the report of x.acor is x.acor
  // itself.
  fs::copy_file(folder / "spectra" / "star1.rec", folder / "spectra" / "x.acor");
  fs::create_symlink("spectra/star2.rec", folder / "link.tsv");
  // The merge case needs a real summary to read. Its reports go to done, so that out still holds a
  // single entry.
  ASSERT_EQ(classify("--standards-dir standards --out done --summary one.tsv spectra").status, 0);
  const ReplacingCase cases[] = {
      {"summary named as an input",
       "--summary spectra/star1.rec spectra/star1.rec spectra/star2.rec",
       "the summary spectra/star1.rec would replace the input spectra/star1.rec",
       "spectra/star1.rec"},
      {"summary named as the list", "--summary stan.rec spectra",
       "the summary stan.rec would replace the standards list stan.rec", "stan.rec"},
      {"summary named as a standard", "--summary standards/std3.rec spectra",
       "the summary standards/std3.rec would replace the standard standards/std3.rec",
       "standards/std3.rec"},
      {"summary through a link to an input", "--summary link.tsv spectra",
       "the summary link.tsv would replace the input spectra/star2.rec", "spectra/star2.rec"},
      {"report named as the list", "--standards-list out/star1.acor spectra/star1.rec",
       "the report out/star1.acor would replace the standards list out/star1.acor",
       "out/star1.acor"},
      {"report named as its input", "--out spectra spectra/x.acor",
       "the report spectra/x.acor would replace the input spectra/x.acor", "spectra/x.acor"},
      {"report named as its input, its folder given as ./spectra/",
       "--out ./spectra/ spectra/x.acor",
       "the report spectra/x.acor would replace the input spectra/x.acor", "spectra/x.acor"},
      {"merged summary named as a summary merged", "--merge one.tsv --summary one.tsv",
       "the summary one.tsv would replace one.tsv, one of the summaries merged", "one.tsv"},
  };
  // The cases share one folder that is not restored between them, so each relies on the earlier
  // ones having changed nothing.
  for (const ReplacingCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = readText(folder / c.kept);
    const CommandRun run =
        classify(std::string("--standards-dir standards --out out ") + c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "korva-classify: " + std::string(c.message) + "; nothing was written\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(readText(folder / c.kept), before);
    // The one entry is the copied list: neither a report nor a temporary may have been added
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "out"), fs::directory_iterator()), 1);
  }
}

TEST_F(BatchTest, ASummaryNoRunWritesIsRefusedAfterReadingLittleOfIt) {
  ASSERT_EQ(classify("--standards-dir standards --out out --summary one.tsv spectra").status, 0);
  writeText(folder / "sparse.tsv", "");
  // The file has no line end at all, so its first line never finishes. 2 << 30 is 2147483648, one
  // more than a 32-bit int holds, hence the wider type.
  fs::resize_file(folder / "sparse.tsv", std::uintmax_t{2} << 30);  // 2 GB of NUL, no room taken
  writeText(folder / "long.tsv", readText(folder / "one.tsv") + std::string(70000, 'a') + "\n");
  writeText(folder / "empty.tsv", "");
  const struct {
    const char* summary;
    const char* message;
  } cases[] = {
      {"sparse.tsv", "sparse.tsv: line 1 is longer than 65536 bytes\n"},
      {"long.tsv", "long.tsv: line 11 is longer than 65536 bytes\n"},
      {"empty.tsv", "empty.tsv: not a korva-classify summary (it is empty)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.summary);
    // The good summary comes first, so a refusal can only be due to the second, and merged.tsv
    // must not appear even though one part was readable.
    const CommandRun run =
        classify("--merge one.tsv " + std::string(c.summary) + " --summary merged.tsv");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "korva-classify: " + std::string(c.message));
    EXPECT_FALSE(fs::exists(folder / "merged.tsv"));
  }
}

// Thread stacks of 600 MB in 2 GB of address space: the system makes only a few threads.
TEST_F(BatchTest, ARunGoesOnWithTheThreadsTheSystemMakesAndSaysSo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
  // The reference output, made without limits or a thread count.
  const CommandRun single = classify("--standards-dir standards --out single spectra");
  ASSERT_EQ(single.status, 0);
  // ulimit counts in units of 1024 bytes, and a new thread's stack takes its size from the -s
  // limit. 2000000 / 600000 leaves room for three such stacks at most, far from the 20000 jobs
  // asked for. The && keeps the program from running if a limit could not be set.
  const CommandRun run = shell(
      "ulimit -v 2000000 && ulimit -s 600000 && korva-classify --jobs 20000 --standards-dir "
      "standards --out out spectra");
  EXPECT_EQ(run.status, 0);
  // Only the fixed middle of the message is compared, as the number of threads made depends on the
  // system.
  EXPECT_NE(run.err.find(" threads could be made; the run went on with "), std::string::npos)
      << run.err;
  EXPECT_EQ(run.out, single.out);
}

}  // namespace
