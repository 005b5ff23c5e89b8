// Reading spectra for the classification: the lines it keeps and skips, long lines, long files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "classify/standard_spectrum.h"

namespace fs = std::filesystem;

namespace {

class StandardReader : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "korva-classify-reader-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string write(const std::string& text) {
    const std::string path = (dir / "spectrum.txt").string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Reads `text` as a file; the count, or -1 when it could not be opened.
  int read(const std::string& text, bool* overflowed = nullptr) {
    const ComparisonRead result = readComparisonSpectrum(write(text).c_str(), *spectrum);
    if (overflowed != nullptr) *overflowed = result.overflowed;
    return result.opened ? spectrum->count : -1;
  }

  fs::path dir;
  std::unique_ptr<ComparisonSpectrum> spectrum = std::make_unique<ComparisonSpectrum>();
};

TEST_F(StandardReader, LinesKeptAndSkipped) {
  struct Case {
    const char* what;
    const char* text;
    int count;
  };
  const Case cases[] = {
      {"two columns, last line without a line end", "4000 1.5\n4001 1.25", 2},
      {"comments anywhere", "# head\n4000 1.5\n# middle\n4001 1.25\n#", 2},
      {"comments only", "# a\n# b\n", 0},
      {"one number per line", "4000\n4001 1.0\n4002\n", 1},
      {"c and C lines hold no numbers", "c 4000 1.0\nC 4000 1.0\n4001 1.0\n", 1},
      {"blanks before the mark: not a comment, but no numbers", "  # 4000 1.0\n4001 1\n", 1},
      {"third column and Windows line ends", "4000 1.5 0.1\r\n4001 1.25\r\n", 2},
      {"comma is no separator", "4000,1.5\n", 0},
      {"infinite values are not data", "4000 inf\nnan 1\n4001 2\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read(c.text), c.count);
  }
  read("# x\n3933.66 0.512347\n3.9e3 -1.5\n");
  EXPECT_FLOAT_EQ(spectrum->wavelength[0], 3933.66f);
  EXPECT_FLOAT_EQ(spectrum->flux[0], 0.512347f);
  EXPECT_FLOAT_EQ(spectrum->wavelength[1], 3900.0f);
  EXPECT_FLOAT_EQ(spectrum->flux[1], -1.5f);
}

// A read takes 254 characters: a longer line's rest is judged as a line of its own.
TEST_F(StandardReader, LongLineReadInPiecesOf254) {
  const std::string pad(254 - 8, ' ');
  EXPECT_EQ(read(pad + "4000 1.5" + "4001 2.5\n"), 2);
  EXPECT_FLOAT_EQ(spectrum->wavelength[1], 4001.0f);
  // The 255th character starts the next piece: the flux is 15, and "0" alone is no data.
  EXPECT_EQ(read(std::string(254 - 7, ' ') + "4000 150\n"), 1);
  EXPECT_FLOAT_EQ(spectrum->flux[0], 15.0f);
}

std::string evenLines(int count) {
  std::string text;
  char line[40];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "%.2f 1.0\n", 3700.0 + 0.05 * i);
    text += line;
  }
  return text;
}

// Up to a slot's worth every point is kept; beyond it, what the grid needs (see whole_spectrum).
TEST_F(StandardReader, LongFilesReadWhole) {
  bool overflowed = true;
  EXPECT_EQ(read(evenLines(5000), &overflowed), 5000);
  EXPECT_FALSE(overflowed);
  EXPECT_LT(read(evenLines(kMaxComparisonPoints + 3), &overflowed), kMaxComparisonPoints);
  EXPECT_FALSE(overflowed);
}

TEST_F(StandardReader, ATextLargerThanItsLimitIsRefusedAtOnceNamingTheLimit) {
  const std::string path = write("4000.0 1.0\n");
  std::error_code error;
  fs::resize_file(path, std::uintmax_t{8} << 30, error);  // sparse: no room taken
  if (error) GTEST_SKIP() << "no sparse file of 8 GB here: " << error.message();
  const ComparisonRead read = readComparisonSpectrum(path.c_str(), *spectrum);
  EXPECT_FALSE(read.opened);
  EXPECT_EQ(read.fitsError,
            "the text is longer than 128 MB, the most of a text spectrum that is read");
}

TEST_F(StandardReader, NoPlainFileIsNotOpened) {
  EXPECT_FALSE(readComparisonSpectrum((dir / "missing").c_str(), *spectrum).opened);
  EXPECT_FALSE(readComparisonSpectrum(dir.c_str(), *spectrum).opened);
  EXPECT_EQ(spectrum->count, 0);
}

}  // namespace
