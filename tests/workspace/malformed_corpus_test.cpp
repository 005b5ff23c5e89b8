// Every input kept in the reader's fuzz corpus (inputs that once found a new path) reads exactly
// as the plain fgets and sscanf reader reads it. The corpus only grows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/testing.h"
#include "reference_reader.h"
#include "workspace/spectrum_file.h"

namespace fs = std::filesystem;

TEST(MalformedCorpus, EveryKeptInputReadsLikeTheReferenceReader) {
  platform_testing::acknowledgeAllMessageBoxes(true);
  const fs::path corpus = fs::path(KORVA_SOURCE_DIR) / "fuzz" / "corpus" / "spectrum";
  auto ws = std::make_unique<Workspace>();
  int files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(corpus)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::vector<SpectrumPoint> expected = referenceSamples(bytes.str());
    if (expected.size() > kMaxPoints) expected.resize(kMaxPoints);

    resetWorkspace(*ws);
    // A text without a sample is refused and leaves the slot empty.
    const int expectedResult = expected.empty() ? -1 : 1;
    ASSERT_EQ(readSpectrumFile(*ws, 1, entry.path().c_str(), nullptr), expectedResult)
        << entry.path();
    const SpectrumSlot& slot = ws->slots[1];
    ASSERT_EQ(static_cast<std::size_t>(slot.pointCount), expected.size()) << entry.path();
    for (std::size_t j = 0; j < expected.size(); ++j) {
      EXPECT_TRUE(sameFloat(slot.sourcePoints[j].wavelength, expected[j].wavelength) &&
                  sameFloat(slot.sourcePoints[j].flux, expected[j].flux))
          << entry.path() << " sample " << j;
    }
    ++files;
  }
  EXPECT_GT(files, 0) << "no corpus at " << corpus;
}
