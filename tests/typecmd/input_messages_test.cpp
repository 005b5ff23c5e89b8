// korva-type and korva-classify say the same line of an input: one read only in part, and one
// whose FITS layout held a choice (said also when the input then fails).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tests/typecmd/korva_type_runner.h"

namespace fs = std::filesystem;

namespace {

// The lines of a run's standard error that name `input`, each without the program's name.
std::string linesNaming(const std::string& err, const std::string& program,
                        const std::string& input) {
  std::string out;
  for (const std::string& line : lines(err)) {
    if (line.find(input) == std::string::npos) continue;
    out += (line.starts_with(program + ": ") ? line.substr(program.size() + 2) : line) + '\n';
  }
  return out;
}

// Standard error of korva-classify on `input` in `folder`, against the demo's standards, with
// no reports.
std::string classifyErr(const fs::path& folder, const std::string& input) {
  const std::string demo = std::string(KORVA_SOURCE_DIR) + "/data/demo";
  const std::string command =
      "cd '" + folder.string() + "' && '" KORVA_CLASSIFY_BINARY "' --standards-list '" + demo +
      "/stan.rec' --standards-dir '" + demo +
      "/standards' --reports none --summary classify.tsv '" + input + "' 2>classify.err";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status)) << command;
  return readText(folder / "classify.err");
}

TEST(InputMessagesTest, BothCommandsSayTheSameLineOfAnInput) {
  ScratchDir dir;
  {
    // More points than the arrays hold, two out of order first: only the first are kept.
    std::ofstream cut(dir / "cut.txt");
    cut << "3790.00 1.0\n3785.00 1.0\n";
    char line[64];
    for (int i = 0; i < 18000; ++i) {
      std::snprintf(line, sizeof line, "%.2f %f\n", 3780.0 + 0.05 * i, 1.0 - 1e-5 * (i % 97));
      cut << line;
    }
  }
  fs::copy_file(
      fs::path(KORVA_SOURCE_DIR) / "tests/workspace/fixtures/fits/archive_sdss_spspec.fit",
      dir / "spspec.fit");
  struct Case {
    const char* input;
    const char* said;  // the line both say, after the program's name
    // What each goes on to say of the input, where they differ: korva-classify compares part of
    // it, korva-type types none of it.
    const char* typedEnd = "";
    const char* classifiedEnd = "";
  };
  std::vector<Case> cases = {
      {"cut.txt", "cut.txt: holds more than 16000 points and its wavelengths do not ascend; ",
       "it is not typed\n", "only the first 16000 were compared\n"},
      {"spspec.fit",
       "warning: spspec.fit: an SDSS spSpec image: row 1 of 4, the spectrum, was read; 2 pixels "
       "of noise 0 were left out\n"},
  };
  // A real archive file whose layout's choice (one arm of two) leaves the input outside the grid.
  const fs::path twoArms =
      fs::path(KORVA_SOURCE_DIR) /
      "../shared/archives/lamost-mrs-med-58408-TD230151N343645T01_sp01-015.fits";
  if (fs::exists(twoArms)) {
    fs::copy_file(twoArms, dir / "mrs.fits");
    cases.push_back({"mrs.fits",
                     "warning: mrs.fits: a LAMOST medium-resolution file: the blue arm (COADD_B) "
                     "was read, not the red arm (COADD_R); 36 pixels masked or of inverse "
                     "variance 0 were left out\n"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::string typeErr;
    run(dir.path(), std::string("--summary type.tsv ") + c.input, typeErr);
    const std::string typed = linesNaming(typeErr, "korva-type", c.input);
    const std::string classified =
        linesNaming(classifyErr(dir.path(), c.input), "korva-classify", c.input);
    EXPECT_TRUE(typed.starts_with(c.said + std::string(c.typedEnd))) << typed;
    EXPECT_TRUE(classified.starts_with(c.said + std::string(c.classifiedEnd))) << classified;
  }
}

}  // namespace
