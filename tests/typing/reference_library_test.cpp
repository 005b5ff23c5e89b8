// The reference library's file: what it keeps, what it refuses and how it says so, and weights
// that no single star moves far.
#include "typing/reference_library.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "classify/whole_file.h"
#include "typing/preparation.h"
#include "typing/reference_location.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// A library of `count` stars F0 ... K9, each with lines at 3950 and 4100 A whose depth follows its type,
// a second at 4400 A that varies from star to star whatever the type, and a little ripple.
ReferenceLibrary smallLibrary(int count) {
  ReferenceLibrary library;
  const char* classes[] = {"F", "G", "K"};
  for (int s = 0; s < count; ++s) {
    const double code = 30.0 + (30.0 * s) / count;  // F0 ... K9
    const int cls = static_cast<int>(code / 10.0) - 3, sub = static_cast<int>(code) % 10;
    const std::string type = std::string(classes[cls]) + std::to_string(sub) + " V";
    library.stars.push_back({"s" + std::to_string(s) + ".txt", type,
                             {code, 5.0}, 7000.0 - 40.0 * s, 4.4, -0.1});
    for (int i = 0; i < kTypingPixels; ++i) {
      const double lambda = typingWavelength(i);
      const double typed = 0.01 * code *
                           (std::exp(-0.5 * std::pow((lambda - 4100.0) / 3.0, 2)) +
                            std::exp(-0.5 * std::pow((lambda - 3950.0) / 3.0, 2)));
      const double random =
          0.3 * std::fabs(std::sin(12.9898 * s)) * std::exp(-0.5 * std::pow((lambda - 4400.0) / 3.0, 2));
      library.spectra.push_back(
          static_cast<float>(1.0 - typed - random + 0.002 * std::sin(0.37 * i + s)));
    }
  }
  prepareLevels(library);
  learnSampleWeights(library);
  return library;
}

int sampleAt(double lambda) {
  return static_cast<int>(std::lround(std::log(lambda / kTypingStartAngstrom) / kTypingLnStep));
}

std::string writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

}  // namespace

TEST(ReferenceLibraryTest, WritesAndReadsBackEverythingUnclipped) {
  ScratchDir dir;
  ReferenceLibrary library = smallLibrary(40);
  library.spectra[3 * kTypingPixels + 100] = 5.89f;  // a value far above the continuum stays
  library.stars[2].teffK = std::nan("");
  prepareLevels(library);
  const std::string path = (dir / "lib.korvaref").string();
  std::string error;
  ASSERT_TRUE(writeReferenceLibrary(library, path, error)) << error;
  ReferenceLibrary read;
  ASSERT_TRUE(readReferenceLibrary(path, read, error)) << error;
  EXPECT_EQ(read.spectra, library.spectra);
  EXPECT_EQ(read.sampleWeights, library.sampleWeights);
  EXPECT_EQ(read.levels, library.levels);
  EXPECT_EQ(read.checksum, library.checksum);
  EXPECT_NE(read.checksum, 0u);
  ASSERT_EQ(read.stars.size(), library.stars.size());
  EXPECT_EQ(read.stars[5].type, "F3 V");
  EXPECT_EQ(read.stars[5].mk.spectralCode, 33.0);
  EXPECT_TRUE(std::isnan(read.stars[2].teffK));
  // Nothing but the library is left in its folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ReferenceLibraryTest, EveryUnusableInputIsRefusedWithItsReason) {
  ScratchDir dir;
  ReferenceLibrary library = smallLibrary(30);
  const std::string good = encodeReferenceLibrary(library);
  std::string flipped = good;
  flipped[flipped.size() / 2] ^= 0x10;
  std::string version1 = good;
  version1[8] = 1;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  {
    // Sparse: larger than any library, though it takes no room on the disk.
    const int big = open((dir / "huge").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_EQ(ftruncate(big, static_cast<off_t>(largestReferenceFile()) + 1), 0);
    close(big);
  }
  struct Case {
    const char* what;
    std::string path;
    const char* reason;
  } cases[] = {
      {"missing", (dir / "nowhere.korvaref").string(), "No such file or directory"},
      {"a folder", (dir / "folder").string(), "is not a regular file"},
      {"a FIFO, never waited on", (dir / "fifo").string(), "is not a regular file"},
      {"a device", "/dev/zero", "is not a regular file"},
      {"larger than a library can be", (dir / "huge").string(), "is larger than"},
      {"empty", writeBytes(dir / "empty", ""), "is not a reference library"},
      {"a text", writeBytes(dir / "text", "file\ttype\n"), "is not a reference library"},
      {"a bit flipped", writeBytes(dir / "flipped", flipped),
       "is damaged: its checksum does not match"},
      {"truncated", writeBytes(dir / "truncated", good.substr(0, good.size() - 100)),
       "is damaged: its checksum does not match"},
      {"version 1", writeBytes(dir / "old", version1),
       "is a reference library of version 1; this program reads versions 2 and 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReferenceLibrary read;
    std::string error;
    EXPECT_FALSE(readReferenceLibrary(c.path, read, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
  }
}

TEST(ReferenceLibraryTest, NoSingleStarMovesTheLearnedWeightsFar) {
  const ReferenceLibrary library = smallLibrary(120);
  // The line that follows the type weighs far more than the one that does not.
  EXPECT_GT(library.sampleWeights[sampleAt(4100.0)], 5.0f * library.sampleWeights[sampleAt(4400.0)]);
  // One star whose continuum failed: six times its continuum over a stretch of samples. Weights
  // from sums of squares moved by up to 14x for such a star; medians move by a rank.
  ReferenceLibrary wild = library;
  for (int i = 200; i < 600; ++i) wild.spectra[7 * kTypingPixels + i] = 6.0f;
  prepareLevels(wild);
  learnSampleWeights(wild);
  for (int i = 0; i < kTypingPixels; ++i) {
    const double ratio = wild.sampleWeights[i] / library.sampleWeights[i];
    ASSERT_LT(std::fabs(std::log(ratio)), std::log(2.0)) << "sample " << i;
  }
}

TEST(ReferenceLibraryTest, KorvaTypeStopsOnAnUnusableLibraryWithItsReason) {
  ScratchDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  ReferenceLibrary library = smallLibrary(30);
  std::string damaged = encodeReferenceLibrary(library);
  damaged[damaged.size() - 3] ^= 0x01;
  writeBytes(dir / "damaged.korvaref", damaged);
  writeBytes(dir / "star.txt", "4000 1\n4500 1\n");
  struct Case {
    const char* reference;
    const char* message;
  } cases[] = {
      {"fifo", "cannot read the reference library fifo: is not a regular file"},
      {"folder", "cannot read the reference library folder: is not a regular file"},
      {"damaged.korvaref", "damaged.korvaref is damaged: its checksum does not match"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    const std::string command = "cd '" + dir.path().string() + "' && '" KORVA_TYPE_BINARY
                                "' --reference " + c.reference + " star.txt 2>err.txt >/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::string err;
    ASSERT_TRUE(readWholeFile((dir / "err.txt").string(), err));
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

TEST(ReferenceLibraryTest, APackageFindsTheLibraryOfItsBuildFolderOrSaysWhereItLooked) {
  ScratchDir dir;
  const fs::path package = dir / "build/python/korva";
  fs::create_directories(package);
  std::string error;
  EXPECT_EQ(findPackageReferenceLibrary(package.string(), error), "");
  EXPECT_EQ(error, "no reference library installed (looked for miles.korvaref in " +
                       dir.path().parent_path().string() + "/share/korva/reference and " +
                       (dir / "build/typing/reference").string() + "); give reference");
  fs::create_directories(dir / "build/typing/reference");
  writeBytes(dir / "build/typing/reference/miles.korvaref", "x");
  EXPECT_EQ(findPackageReferenceLibrary(package.string(), error),
            (dir / "build/typing/reference/miles.korvaref").string());
}

TEST(ReferenceLibraryTest, StarsOfTheirOwnResolutionKeepItAndAreNeverSharpened) {
  ScratchDir dir;
  ReferenceLibrary library = smallLibrary(40);
  // Star 3 seen by a coarser instrument: held at its own 4.5 A where a level is sharper, and
  // broadened from 4.5 A where one is coarser.
  library.stars[3].fwhmAngstrom = 4.5;
  library.stars[3].name = "HD 1234";
  library.stars[3].source = "jhc1984";
  prepareLevels(library);
  const std::string path = (dir / "lib.korvaref").string();
  std::string error;
  ASSERT_TRUE(writeReferenceLibrary(library, path, error)) << error;
  std::string bytes;
  ASSERT_TRUE(readWholeFile(path, bytes));
  EXPECT_EQ(bytes[8], 3);  // a library of several resolutions is written as version 3
  ReferenceLibrary read;
  ASSERT_TRUE(readReferenceLibrary(path, read, error)) << error;
  EXPECT_EQ(read.stars[3].fwhmAngstrom, 4.5);
  EXPECT_EQ(read.stars[3].name, "HD 1234");
  EXPECT_EQ(read.stars[3].source, "jhc1984");
  EXPECT_EQ(read.stars[4].fwhmAngstrom, 2.5);
  EXPECT_EQ(read.levels, library.levels);
  EXPECT_EQ(read.groupFwhm, std::vector<double>{4.5});
  EXPECT_EQ(read.starGroup[3], 0);
  EXPECT_EQ(read.starGroup[4], -1);
  const float* own = read.spectra.data() + 3 * kTypingPixels;
  for (std::size_t l = 0; l < read.levelFwhm.size(); ++l) {
    SCOPED_TRACE(read.levelFwhm[l]);
    std::vector<float> expected(own, own + kTypingPixels);
    if (read.levelFwhm[l] > 4.5)
      broadenSpectrum(expected, std::sqrt(std::pow(read.levelFwhm[l], 2) - 4.5 * 4.5));
    EXPECT_EQ(std::vector<float>(levelSpectrum(read, l, 3), levelSpectrum(read, l, 3) + kTypingPixels),
              expected);
  }

  // A library of one resolution is still written, and read, as version 2.
  const ReferenceLibrary plain = smallLibrary(30);
  const std::string version2 = encodeReferenceLibrary(plain);
  EXPECT_EQ(version2[8], 2);
  ReferenceLibrary again;
  ASSERT_TRUE(decodeReferenceLibrary(version2, "old", again, error)) << error;
  EXPECT_EQ(encodeReferenceLibrary(again), version2);
  // A version 3 file that version 2 could hold is still written back as it was read.
  ReferenceLibrary asVersion3 = plain;
  asVersion3.readVersion = 3;
  const std::string version3 = encodeReferenceLibrary(asVersion3);
  EXPECT_EQ(version3[8], 3);
  ASSERT_TRUE(decodeReferenceLibrary(version3, "new", again, error)) << error;
  EXPECT_EQ(encodeReferenceLibrary(again), version3);

  // A star sharper than its library, or coarser than the levels it is broadened in, is refused,
  // as is a name that would break the summary's row.
  for (double wrong : {2.0, 8.0}) {
    library.stars[3].fwhmAngstrom = wrong;
    EXPECT_FALSE(decodeReferenceLibrary(encodeReferenceLibrary(library), "odd", again, error));
    EXPECT_EQ(error, "odd is not a reference library of this version");
  }
  library.stars[3].fwhmAngstrom = 4.5;
  library.stars[3].name = "HD\t1234";
  EXPECT_FALSE(decodeReferenceLibrary(encodeReferenceLibrary(library), "odd", again, error));
  EXPECT_EQ(error, "odd is not a reference library of this version");
}
