// korva-classify on inputs and lists whose figures would mislead: standards listed twice, spectra
// whose wavelengths descend or that are compared in part, an input named like its own report, and
// figures that cannot tell the standards apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/batch/batch_fixture.h"

namespace {

// The two-column text with every flux multiplied by `factor`.
std::string scaled(const std::string& text, double factor) {
  std::istringstream lines(text);
  std::string line, out;
  char scaledLine[64];
  while (std::getline(lines, line)) {
    double wavelength, flux;
    // A line that does not start with two numbers is dropped, so the "#" heading of a synthetic
    // spectrum goes and only data lines come out.
    if (std::sscanf(line.c_str(), "%lf %lf", &wavelength, &flux) != 2) continue;
    // %g keeps significant digits, not decimals: a flux of 0.95 times 1e-14 is written as 9.5e-15,
    // where the generator's %f would print 0.000000 and leave a spectrum of zeros.
    std::snprintf(scaledLine, sizeof scaledLine, "%.2f %g\n", wavelength, flux * factor);
    out += scaledLine;
  }
  return out;
}

// The data lines of the text in the opposite order.
std::string descending(const std::string& text) {
  std::istringstream lines(text);
  std::string line, out;
  while (std::getline(lines, line)) {
    // Each data line goes in front of what is already there, which reverses the order: lines a, b,
    // c give c, b, a. Dropping the "#" line keeps it from ending up after the data.
    if (!line.starts_with('#')) out = line + "\n" + out;
  }
  return out;
}

TEST_F(BatchTest, AStandardListedTwiceIsComparedOnceWithAWarning) {
  // One repeat is on the same line and one crosses a line break, so the check for repeats has to
  // cover the whole list. Three different standards remain: std1, std2 and std3.
  writeText(folder / "twice.rec", "std1.rec std2.rec std1.rec\nstd2.rec std3.rec\n");
  const CommandRun run =
      classify("--standards-dir standards --out out --standards-list twice.rec spectra/star1.rec");
  EXPECT_EQ(run.status, 0) << run.err;
  // The whole of standard error is compared, so a third warning, or the two in the other order,
  // fails the test.
  EXPECT_EQ(run.err,
            "korva-classify: warning: the standards list twice.rec names std1.rec more than once; "
            "it is compared once\n"
            "korva-classify: warning: the standards list twice.rec names std2.rec more than once; "
            "it is compared once\n");
  const std::string report = readText(folder / "out" / "star1.acor");
  // The first and the last place of the name agree only if it does not occur twice. The next check
  // counts four lines: one for each of the three standards and one more.
  EXPECT_EQ(report.find("std1.rec"), report.rfind("std1.rec")) << report;
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 4) << report;
  // The runner-up is another standard, never the best again.
  EXPECT_EQ(run.out.find("std1.rec\t", run.out.find("std1.rec\t") + 1), std::string::npos)
      << run.out;
}

TEST_F(BatchTest, InputsThatWouldMisleadAreNamedLeftOutOfTheSummaryAndFailTheRun) {
  // The inputs below are all derived from star1, a spectrum that compares normally, so that only
  // the order or the flux scale can be what sets them apart.
  const std::string star = readText(folder / "spectra" / "star1.rec");
  writeText(folder / "down.rec", descending(star));
  writeText(folder / "faint.rec", scaled(star, 1e-14));
  // The continuum of star1 runs from about 1.0 down to 0.83, so it becomes about 20000 down to
  // 16700. Against standards near 1 that puts the differences above the limit of 10000 in the
  // expected message.
  writeText(folder / "bright.rec", scaled(star, 2e4));
  // With input and standards all near 1e-14, even unlike spectra differ by amounts that six
  // decimals show as 0.000000. Two such standards are needed for the lowest figure to be shared.
  writeText(folder / "standards" / "faint1.rec",
            scaled(readText(folder / "standards" / "std1.rec"), 1e-14));
  writeText(folder / "standards" / "faint2.rec",
            scaled(readText(folder / "standards" / "std2.rec"), 1e-14));
  writeText(folder / "standards" / "down.rec",
            descending(readText(folder / "standards" / "std3.rec")));
  writeText(folder / "faint-list.rec", "faint1.rec faint2.rec\n");
  writeText(folder / "with-down.rec", "std1.rec down.rec std2.rec\n");
  // More points than the arrays hold, one out of order first: only the first ones are compared.
  const std::string tooFine =
      "3790.00 1.0\n3785.00 1.0\n" + syntheticSpectrum(1, 0.0, 3780.0, 4640.0, 0.03);
  writeText(folder / "cut.rec", tooFine);
  writeText(folder / "standards" / "cut.rec", tooFine);
  writeText(folder / "with-cut.rec", "std1.rec cut.rec\n");
  fs::create_directories(folder / "out");
  // One run and what it must show. The arguments follow the common folder options, and the message
  // need only occur somewhere in standard error, so other messages may stand beside it.
  struct Case {
    const char* what;
    const char* arguments;
    const char* message;
    const char* report;  // the report the input still gets, as Auto writes it; null: none
    std::size_t rows;    // in the summary
  };
  // Most cases add star2 as an ordinary input, which must still get its row although the run ends
  // with status 1. Where a standard is at issue, star2 is the only input and keeps both its row
  // and its report. The faint list runs faint.rec alone, so its summary has no rows. The message
  // about the flux level stops before the figure, which is left open.
  const Case cases[] = {
      {"input whose wavelengths descend", "down.rec spectra/star2.rec",
       "korva-classify: down.rec: its wavelengths descend; write them in ascending order to "
       "compare it\n",
       nullptr, 1},
      {"standard whose wavelengths descend", "--standards-list with-down.rec spectra/star2.rec",
       "korva-classify: standard standards/down.rec: its wavelengths descend; left out\n",
       "star2.acor", 1},
      {"physical flux units: every figure 0.000000", "--standards-list faint-list.rec faint.rec",
       "korva-classify: faint.rec: the lowest difference, 0.000000, is shared by 2 standards, so "
       "the figures cannot tell them apart (see its report); the spectra are most likely not "
       "normalised\n",
       "faint.acor", 0},
      {"physical flux units against normalised standards", "faint.rec spectra/star2.rec",
       "korva-classify: faint.rec: its flux level, ",
       nullptr, 1},
      {"fluxes far above the standards'", "bright.rec spectra/star2.rec",
       "korva-classify: bright.rec: no standard differs by less than 10000 (see its report); the "
       "spectra are most likely not normalised\n",
       "bright.acor", 1},
      {"an input over 16000 points, not ascending", "cut.rec spectra/star2.rec",
       "korva-classify: cut.rec: holds more than 16000 points and its wavelengths do not ascend; "
       "only the first 16000 were compared (see its report)\n",
       "cut.acor", 1},
      {"a standard over 16000 points, not ascending",
       "--standards-list with-cut.rec spectra/star2.rec",
       "korva-classify: standard standards/cut.rec: holds more than 16000 points and its "
       "wavelengths do not ascend; only the first 16000 were compared\n",
       "star2.acor", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CommandRun run =
        classify(std::string("--standards-dir standards --out out ") + c.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // The summary on standard output has one heading line, so a case with one row must give two
    // line ends and a case with none just one.
    EXPECT_EQ(static_cast<std::size_t>(std::count(run.out.begin(), run.out.end(), '\n')),
              1 + c.rows)
        << run.out;
    if (c.rows > 0) {
      EXPECT_NE(run.out.find("spectra/star2.rec\tstd"), std::string::npos) << run.out;
    }
    if (c.report != nullptr) {
      EXPECT_TRUE(readText(folder / "out" / c.report).starts_with("autoclass output for: "));
      // Resumed with --skip-done, the report read back tells the same as the run that wrote it.
      const CommandRun resumed =
          classify(std::string("--standards-dir standards --out out --skip-done ") + c.arguments);
      EXPECT_EQ(resumed.status, 1);
      EXPECT_NE(resumed.err.find(c.message), std::string::npos) << resumed.err;
      EXPECT_EQ(resumed.out, run.out);
      fs::remove(folder / "out" / c.report);
    }
  }
}

// --with-types: the published types of the two results from the standards' types.tsv.
TEST_F(BatchTest, WithTypesAddsThePublishedTypesOfBothResults) {
  std::string table = "file\ttype\n";
  for (int i = 0; i < kStandardCount; ++i) {
    table += "std" + std::to_string(i) + ".rec\tT" + std::to_string(i) + " V\n";
  }
  // The run without types is the reference: its rows are compared with the typed ones below, and
  // its output later serves as an untyped summary for the merge.
  const CommandRun plain = classify("--standards-dir standards --out out spectra");
  ASSERT_EQ(plain.status, 0) << plain.err;

  // types.tsv has not been written yet. A missing table is only a warning with status 0, and the
  // heading still has both type columns; the malformed table at the end stops the run instead.
  const CommandRun missing = classify("--standards-dir standards --out out --with-types spectra");
  EXPECT_EQ(missing.status, 0);
  EXPECT_EQ(missing.err,
            "korva-classify: warning: there is no types table standards/types.tsv; the type "
            "columns stay empty\n");
  EXPECT_TRUE(missing.out.starts_with(
      "input\tbest\tbest_rms\tbest_lag\tsecond\tsecond_rms\tsecond_lag\tbest_type\tsecond_type\n"));

  writeText(folder / "standards" / "types.tsv", table);
  // The summary is written among the spectra on purpose: the later run over the same folder finds
  // it there and must not take it for an input.
  const CommandRun typed = classify(
      "--standards-dir standards --out out --with-types --summary spectra/typed.tsv spectra");
  ASSERT_EQ(typed.status, 0) << typed.err;
  // Each row is the plain row and the types of its two standards.
  std::istringstream plainRows(plain.out), typedRows(readText(folder / "spectra" / "typed.tsv"));
  std::string plainRow, typedRow;
  // The headings are read off first because they differ by the two type columns; from here on the
  // rows pair up one to one.
  std::getline(plainRows, plainRow);
  std::getline(typedRows, typedRow);
  while (std::getline(plainRows, plainRow)) {
    ASSERT_TRUE(std::getline(typedRows, typedRow));
    std::vector<std::string> columns;
    std::istringstream fields(plainRow);
    for (std::string field; std::getline(fields, field, '\t');) columns.push_back(field);
    ASSERT_EQ(columns.size(), 7u) << plainRow;
    // The seven characters taken off are "std" and ".rec": "std11.rec" has nine, so two are kept
    // from position 3, giving "T11 V" as in the table above. Columns 1 and 4 hold the best and the
    // second standard.
    const auto typeOf = [](const std::string& name) {
      return "T" + name.substr(3, name.size() - 7) + " V";
    };
    EXPECT_EQ(typedRow, plainRow + "\t" + typeOf(columns[1]) + "\t" + typeOf(columns[4]));
  }
  // A typed summary in a folder of spectra is no input, and typed shards merge with their types.
  const CommandRun again =
      classify("--standards-dir standards --out out --with-types --summary again.tsv spectra");
  ASSERT_EQ(again.status, 0) << again.err;
  // Equal text means that typed.tsv, lying in the input folder, added no row and changed none.
  EXPECT_EQ(readText(folder / "again.tsv"), readText(folder / "spectra" / "typed.tsv"));
  const CommandRun merged = classify("--merge spectra/typed.tsv");
  EXPECT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(merged.out, readText(folder / "again.tsv"));
  writeText(folder / "plain.tsv", plain.out);
  // Summaries with and without type columns do not merge: the command ends with status 2.
  EXPECT_EQ(classify("--merge plain.tsv again.tsv").status, 2);

  writeText(folder / "standards" / "types.tsv", "file\ttype\nstd1.rec G2 V\n");
  const CommandRun malformed = classify("--standards-dir standards --out out --with-types spectra");
  EXPECT_EQ(malformed.status, 2);
  EXPECT_EQ(malformed.err,
            "korva-classify: the types table standards/types.tsv cannot be used: line 2 is not a "
            "file name and a type separated by one tab\n");
  EXPECT_EQ(malformed.out, "");
}

}  // namespace
