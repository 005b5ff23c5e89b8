// The demo workspace: each example program spectrum, made at a temperature between two types of
// the library, is matched by a standard of one of those two types, in the rectified and in the
// normalised library. The luminosity class is not required: among the hot and the M stars the
// synthetic classes differ less than neighbouring types do.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "classify/classification_run.h"
#include "classify/report.h"
#include "classify/standard_types.h"
#include "classify/whole_file.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDemo = fs::path(KORVA_SOURCE_DIR) / "data" / "demo";

class DemoLibrary : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "korva-classify-demo-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    fs::copy_file(kDemo / "stan.rec", dir / "stan.rec");
    fs::copy_file(kDemo / "stan.nor", dir / "stan.nor");
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(DemoLibrary, ProgramSpectraMatchTheirTypes) {
  struct Case {
    const char* program;
    const char* types[2];  // the types it lies between
  };
  const Case cases[] = {
      {"hd_b2v", {"b0", "b5"}},   {"hd_a2v", {"a0", "a5"}},   {"hd_f8v", {"f5", "g0"}},
      {"hd_g8iii", {"g5", "k0"}}, {"hd_k3iii", {"k0", "k5"}}, {"hd_m2v", {"m0", "m5"}},
  };
  for (const Case& c : cases) {
    for (const char* suffix : {".rec", ".nor"}) {
      const std::string program = std::string(c.program) + suffix;
      SCOPED_TRACE(program);
      // The report goes to the temporary directory; the library is read where it is.
      const AutoRun run = runAutoClassification((kDemo / program).string(), dir.string(),
                                                (kDemo / "standards").string());
      ASSERT_EQ(run.failure, RunFailure::None);
      const std::string best = fs::path(run.bestPath).filename().string();
      const std::string type = best.substr(0, 2);
      EXPECT_TRUE(type == c.types[0] || type == c.types[1]) << "best match " << best << "\n"
                                                            << run.classification.report;
      EXPECT_EQ(fs::path(best).extension(), suffix);
      EXPECT_EQ(run.classification.entries.size(), 26u);
    }
  }
}

// The demo's table gives every standard of both lists its type, as its file name spells it.
TEST(DemoLibraryTypes, EveryListedStandardHasItsType) {
  StandardTypes types;
  std::string error;
  ASSERT_TRUE(readStandardTypes((kDemo / "standards").string(), types, error)) << error;
  ASSERT_TRUE(types.present);
  for (const char* list : {"stan.rec", "stan.nor"}) {
    std::string text;
    ASSERT_TRUE(readWholeFile((kDemo / list).string(), text));
    for (const std::string& name : parseStandardsList(text)) {
      std::string expected = name.substr(0, 2) + " " + name.substr(2, name.find('.') - 2);
      for (char& c : expected) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      EXPECT_EQ(typeOfStandard(types, name), expected) << name;
    }
  }
  EXPECT_EQ(types.typeOf.size(), 52u);
}

}  // namespace
