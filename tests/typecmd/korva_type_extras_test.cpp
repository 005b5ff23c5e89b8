// korva-type's --criteria and --plots: one criteria row and one picture per input, as a user runs
// them from a shell.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "tests/support/scratch_dir.h"
#include "tests/typecmd/korva_type_runner.h"
#include "tests/typing/typing_fixture.h"
#include "typing/mk_criteria.h"

namespace fs = std::filesystem;

// Two typed inputs of one file name in two folders and one that cannot be typed: three criteria
// rows in the summary's order, two pictures of distinct names, none for the untyped one.
TEST(KorvaTypeExtras, OneCriteriaRowAndOnePicturePerInput) {
  ScratchDir dir;
  writeStar(dir / "a" / "star.txt", 1);
  writeStar(dir / "b" / "star.txt", 2);
  // A readable spectrum that cannot be typed: it turns the exit status to 1, while the two stars
  // still get their rows and pictures.
  std::ofstream(dir / "red.txt") << "5000 1\n5500 1\n6000 1\n";
  std::string err;
  ASSERT_EQ(
      run(dir.path(), "--criteria mk.tsv --plots pictures a/star.txt red.txt b/star.txt", err), 1)
      << err;
  const std::vector<std::string> rows = lines(readText(dir / "mk.tsv"));
  // One header and three inputs. red.txt was given second but comes last, since the rows follow
  // the sorted paths and not the command line.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].rfind("input\tCaII K/Heps\tHeI4471/MgII4481\t", 0), 0u) << rows[0];
  EXPECT_EQ(rows[1].rfind("a/star.txt\t", 0), 0u);
  EXPECT_EQ(rows[2].rfind("b/star.txt\t", 0), 0u);
  // The untyped input keeps its row, with one tab before each empty criterion, so its columns
  // still line up with the header.
  EXPECT_EQ(rows[3], "red.txt" + std::string(kMkCriterionCount, '\t'));
  for (const std::string& row : {rows[0], rows[1], rows[2]})
    EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), kMkCriterionCount) << row;

  // Both inputs would give star.png in the same folder; the number keeps one picture from
  // replacing the other.
  EXPECT_TRUE(fs::exists(dir / "pictures" / "star.png"));
  EXPECT_TRUE(fs::exists(dir / "pictures" / "star-2.png"));
  EXPECT_FALSE(fs::exists(dir / "pictures" / "red.png"));
  const std::string png = readText(dir / "pictures" / "star.png");
  int width = 0, height = 0;
  platform_testing::decodePng(std::vector<unsigned char>(png.begin(), png.end()), width, height);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
}

TEST(KorvaTypeExtras, PicturesInSvgAndPdf) {
  ScratchDir dir;
  writeStar(dir / "star.txt", 3);
  std::string err;
  ASSERT_EQ(run(dir.path(), "--plots out --plot-format svg star.txt", err), 0) << err;
  const std::string svg = readText(dir / "out" / "star.svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("Wavelength (\u00c5)"), std::string::npos);
  EXPECT_NE(svg.find("Nearest:"), std::string::npos);
  ASSERT_EQ(run(dir.path(), "--plots out --plot-format=pdf star.txt", err) == 0 ||
                run(dir.path(), "--plots out --plot-format pdf star.txt", err) == 0,
            true)
      << err;
  EXPECT_EQ(readText(dir / "out" / "star.pdf").rfind("%PDF", 0), 0u);
}

TEST(KorvaTypeExtras, BadUsageIsRefused) {
  ScratchDir dir;
  writeStar(dir / "star.txt", 3);
  std::string err;
  // Refused usage ends with status 2, apart from the 1 of a run in which an input could not be
  // typed.
  EXPECT_EQ(run(dir.path(), "--plots out --plot-format gif star.txt", err), 2);
  EXPECT_NE(err.find("--plot-format takes png, pdf or svg, not 'gif'"), std::string::npos) << err;
  EXPECT_EQ(run(dir.path(), "--criteria star.txt star.txt", err), 2) << "would replace an input";
  // The spectrum's first wavelength is 3700, so these four characters show that the refused run
  // did not write its criteria over the input.
  EXPECT_EQ(readText(dir / "star.txt").substr(0, 4), "3700");
  // A plain file takes the name, so no folder for the pictures can be made there.
  std::ofstream(dir / "file") << "x";
  EXPECT_EQ(run(dir.path(), "--plots file star.txt", err), 2);
  EXPECT_NE(err.find("cannot make the folder file for --plots"), std::string::npos) << err;
}
