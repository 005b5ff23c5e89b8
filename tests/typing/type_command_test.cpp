// "Type" through the main window: File 2 typed as shown, the nearest reference in File 1, and
// the message with the type and the nearest references. The test program finds the shipped
// library beside itself, as a build folder's programs do.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/main_window_fixture.h"
#include "tests/typing/typing_fixture.h"
#include "workspace/command_ids.h"

namespace {

class TypeCommand : public MainWindowTest {
 protected:
  // Writes library star `index` as a raw spectrum (a sloping continuum, flux near 1e4) and opens
  // it into File 2.
  void openLibraryStar(std::size_t index) {
    ReferenceLibrary library;
    std::string error;
    ASSERT_TRUE(readReferenceLibrary(shippedLibraryPath(), library, error)) << error;
    star = library.stars[index];
    std::ofstream out(startDirectory / "program.txt");
    for (int i = 0; i < kTypingPixels; ++i) {
      double w = typingWavelength(i);
      out << w << ' ' << 1e4 * std::pow(w / 4200.0, -3.0) * library.spectra[index * kTypingPixels + i]
          << '\n';
    }
    out.close();
    platform_testing::answerFileDialog((startDirectory / "program.txt").string());
    command(317);
    ASSERT_EQ(theWorkspace.slots[1].loaded, 1);
    platform_testing::clearMessageBoxes();
  }

  ReferenceStar star;
};

}  // namespace

TEST_F(TypeCommand, LoadsTheNearestReferenceAndTellsTheType) {
  openLibraryStar(250);
  command(kType);
  const auto& boxes = platform_testing::messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind("Type: ", 0), 0u) << boxes[0].text;
  EXPECT_NE(boxes[0].text.find("Nearest references:\n  " + star.file + "  " + star.type),
            std::string::npos)
      << boxes[0].text;
  EXPECT_EQ(theWorkspace.slots[0].loaded, 1);
  EXPECT_EQ(std::string(theWorkspace.slots[0].label), star.file.substr(0, 20));
  EXPECT_EQ(theWorkspace.slots[1].loaded, 1);  // File 2 stays
  // The reference was loaded from a temporary file that is gone again, with its folder.
  const std::filesystem::path loaded = theWorkspace.slots[0].sourcePath;
  EXPECT_EQ(loaded.filename(), star.file);
  EXPECT_FALSE(std::filesystem::exists(loaded.parent_path()));
}

TEST_F(TypeCommand, AFile2ThatCannotBeTypedSaysWhyAndChangesNothing) {
  std::ofstream(startDirectory / "red.txt") << "5000 1\n5500 1\n6000 1\n";
  platform_testing::answerFileDialog((startDirectory / "red.txt").string());
  command(317);
  ASSERT_EQ(theWorkspace.slots[1].loaded, 1);
  platform_testing::clearMessageBoxes();
  command(kType);
  const auto& boxes = platform_testing::messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "File 2 cannot be typed: its spectrum does not overlap 3800-4610 A.");
  EXPECT_EQ(theWorkspace.slots[0].loaded, 0);
}

TEST_F(TypeCommand, DoesNothingWithoutFile2) {
  command(kType);
  EXPECT_TRUE(platform_testing::messageBoxes().empty());
  EXPECT_EQ(theWorkspace.slots[0].loaded, 0);
}
