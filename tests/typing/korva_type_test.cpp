// korva-type as a user runs it, from a shell: its summary, its exit statuses, shards and merges.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/scratch_dir.h"
#include "tests/typing/typing_fixture.h"
#include "typing/type_summary.h"

namespace fs = std::filesystem;

namespace {

// Each test makes its own scratch folder, fills it with synthetic spectra and starts the real
// binary there through a shell, so that file names stay short and relative. What comes back is
// judged only by exit status, standard error and the summary files read as text. A missing file
// reads as empty text, so a run that wrote nothing fails at the row counts.
std::string readText(const fs::path& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Writes star `seed`'s synthetic spectrum, scaled, as two-column text.
void writeStar(const fs::path& path, int seed, double scale) {
  TestSpectrum s = syntheticStar(metalLines(seed), -1.0, 40.0, 4.0, 1.0);
  std::ofstream out(path);
  for (std::size_t i = 0; i < s.flux.size(); ++i)
    out << s.wavelength[i] << ' ' << scale * s.flux[i] << '\n';
}

// Runs korva-type with `arguments` in `folder`; returns its exit status, standard error in `err`.
int run(const fs::path& folder, const std::string& arguments, std::string& err) {
  // The shell creates this file in the scratch folder before the tool starts, so it is there
  // during a run on the folder itself.
  fs::path errFile = folder / ".stderr";
  // The shipped library comes before `arguments`, so that a test can name another one after it.
  // `arguments` is unquoted: the shell splits it at spaces.
  std::string command = "cd '" + folder.string() + "' && '" KORVA_TYPE_BINARY "' --reference '" +
                        shippedLibraryPath() + "' " + arguments + " 2>'" + errFile.string() + "'";
  int status = std::system(command.c_str());
  err = readText(errFile);
  fs::remove(errFile);
  // Without a normal exit there is no status to extract; -1 equals none of the statuses the tests
  // expect.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The newline that ends the text adds no empty entry, so the size is the number of rows with the
// header.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace

TEST(KorvaTypeTest, WritesOneRowPerInputUnderTheHeader) {
  ScratchDir dir;
  // The two scales lie more than seventeen powers of ten apart; both stars must still be typed.
  writeStar(dir / "a.txt", 1, 1.2e4);
  writeStar(dir / "b.txt", 2, 3e-14);
  std::string err;
  ASSERT_EQ(run(dir.path(), "--summary out.tsv a.txt b.txt", err), 0) << err;
  EXPECT_EQ(err, "");
  std::vector<std::string> rows = lines(readText(dir / "out.tsv"));
  ASSERT_EQ(rows.size(), 3u);
  // rfind from position 0 can match only at the start, so this checks a prefix and lets further
  // columns follow.
  EXPECT_EQ(rows[0].rfind("input\ttype\tteff\tlogg\tfeh\trv_kms\tquality\tnearest\tnearest_type", 0),
            0u);
  EXPECT_EQ(rows[1].rfind("a.txt\t", 0), 0u);
  EXPECT_EQ(rows[2].rfind("b.txt\t", 0), 0u);
  std::vector<TypeRow> parsed;
  std::string error;
  ASSERT_TRUE(parseTypeSummary(readText(dir / "out.tsv"), parsed, error)) << error;
  for (const TypeRow& row : parsed) {
    // cells leaves out the input column: rv_kms is the sixth column of the header and so cells[4].
    EXPECT_FALSE(row.cells[0].empty());                    // type
    EXPECT_FALSE(row.cells[4].empty());                    // rv_kms
    EXPECT_FALSE(row.cells[6].empty());                    // nearest
  }
}

TEST(KorvaTypeTest, AnInputThatCannotBeTypedGetsAnEmptyRowAReasonAndStatus1) {
  ScratchDir dir;
  writeStar(dir / "good.txt", 1, 1.0);
  // The temporary stream closes at the end of this statement, so the single point is on disk
  // before the run.
  std::ofstream(dir / "short.txt") << "4000 1\n";
  std::string err;
  EXPECT_EQ(run(dir.path(), "--summary out.tsv good.txt short.txt missing.txt", err), 1);
  EXPECT_NE(err.find("short.txt: fewer than two points"), std::string::npos) << err;
  EXPECT_NE(err.find("missing.txt: No such file or directory"), std::string::npos) << err;
  std::vector<std::string> rows = lines(readText(dir / "out.tsv"));
  ASSERT_EQ(rows.size(), 4u);
  // Rows are in order of name, not of argument: missing.txt, given last, comes before short.txt.
  EXPECT_EQ(rows[2], "missing.txt\t\t\t\t\t\t\t\t\t\t");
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
  // The parts are given in reverse, so equality with the single run also shows that their order
  // does not matter.
  ASSERT_EQ(run(dir.path(), "--merge p2.tsv p1.tsv --summary merged.tsv", err), 0) << err;
  EXPECT_EQ(readText(dir / "merged.tsv"), readText(dir / "all.tsv"));
  fs::remove(dir / "s4.txt");  // typed again it would fail; kept, its row stays
  ASSERT_EQ(run(dir.path(), "--skip-done --summary all.tsv s0.txt s1.txt s2.txt s3.txt s4.txt", err),
            0) << err;
  // merged.tsv equalled all.tsv before the rerun and so serves as its earlier copy.
  EXPECT_EQ(readText(dir / "all.tsv"), readText(dir / "merged.tsv"));
  // The folder itself, holding the summaries of these runs: they are not taken for spectra.
  ASSERT_EQ(run(dir.path(), "--summary again.tsv .", err), 0) << err;
  EXPECT_EQ(lines(readText(dir / "again.tsv")).size(), 5u);  // header and s0 .. s3
}

TEST(KorvaTypeTest, BadUsageAndAMissingLibraryStopWithStatus2) {
  ScratchDir dir;
  std::string err;
  EXPECT_EQ(run(dir.path(), "--jobs 0 a.txt", err), 2);
  EXPECT_NE(err.find("--help"), std::string::npos);
  // a.txt does not exist either, but the library stops the run first: status 2, not the 1 of an
  // input that fails.
  EXPECT_EQ(run(dir.path(), "--reference nowhere.korvaref a.txt", err), 2);
  EXPECT_NE(err.find("nowhere.korvaref"), std::string::npos) << err;
}
