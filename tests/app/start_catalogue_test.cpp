// The line catalogue of a start: the start directory's own, or on a first start outside any
// workspace the installed demo's on the user's word, or an error box that says where it looked.
#include "app/start_catalogue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/testing.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Calls loadStartCatalogue directly, without a main window, and checks the resulting class count
// against the message boxes shown. The current directory decides where the catalogue is looked
// for, so each loading test enters a folder with a scope object and queues the answer to a box
// before the call. A catalogue found there is read silently; otherwise a usable demo file is
// offered, and without one an error box follows. The last test checks only the path the program
// works out for the installed demo.
constexpr const char* kOneClass = "classname:\nOwn class\nlinelist:\n4340 \"Hgam\"\nendlinelist:\n";

class StartCatalogue : public testing::Test {
 protected:
  void SetUp() override {
    // start_ is not created here; tests that want a start folder make it themselves.
    fs::create_directories(demo_);
    fs::copy_file(fs::path(KORVA_SOURCE_DIR) / "data/demo/linedata.dat", demoCatalogue_);
    // The false count shows whether a load that reads nothing really resets the catalogue to 0.
    catalogue_.classCount = 5;  // a catalogue of an earlier start, which must not stay
  }
  void TearDown() override { platform_testing::resetPlatform(); }

  const std::vector<platform_testing::MessageBoxRecord>& boxes() {
    return platform_testing::messageBoxes();
  }

  // Must stay the first member: the paths below are built from it, and members are initialised in
  // the order they are declared.
  ScratchDir scratch_{"korva-start-catalogue"};
  fs::path start_ = scratch_ / "start";
  fs::path demo_ = scratch_ / "prefix/share/korva/demo";
  fs::path demoCatalogue_ = demo_ / "linedata.dat";
  LineCatalogue catalogue_{};
};

TEST_F(StartCatalogue, TheStartDirectorysOwnCatalogueIsReadWithoutAQuestion) {
  fs::create_directories(start_);
  std::ofstream(start_ / "linedata.dat") << kOneClass;
  // Must live through the load call, which looks in the current directory.
  CurrentDirectoryScope inStart(start_);
  loadStartCatalogue(catalogue_, nullptr, demoCatalogue_);
  // No answer was queued, since the folder's own file wins over the demo even though that is
  // present too.
  EXPECT_TRUE(boxes().empty());
  ASSERT_EQ(catalogue_.classCount, 1);
  EXPECT_STREQ(catalogue_.classes[0].name, "Own class");
}

TEST_F(StartCatalogue, OutsideAWorkspaceTheInstalledDemosCatalogueIsOfferedAndReadOnYes) {
  // The scratch root holds only the demo's folders, no linedata.dat of its own, so the offer is
  // made.
  CurrentDirectoryScope inScratch(scratch_.path());
  platform_testing::answerMessageBox(IDYES);
  loadStartCatalogue(catalogue_, nullptr, demoCatalogue_);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].caption, "Line catalogue");
  EXPECT_EQ(boxes()[0].type & 0xF, MB_YESNO);
  // Compared with the current path as the system reports it, which may be spelled differently from
  // the path used to enter the folder.
  EXPECT_NE(boxes()[0].text.find(fs::current_path().string()), std::string::npos) << "where";
  EXPECT_NE(boxes()[0].text.find(demoCatalogue_.string()), std::string::npos) << "what";
  // Ten is the number of classes in the copied demo file; a change to that data has to be followed
  // here and in the folder test below.
  EXPECT_EQ(catalogue_.classCount, 10);
  EXPECT_STREQ(catalogue_.classes[0].name, "Hydrogen (Balmer)");
}

TEST_F(StartCatalogue, NoToTheOfferLeavesTheCatalogueEmptyWithoutAnErrorBox) {
  CurrentDirectoryScope inScratch(scratch_.path());
  platform_testing::answerMessageBox(IDNO);
  loadStartCatalogue(catalogue_, nullptr, demoCatalogue_);
  // The single box is the offer itself; declining is a choice, so no error box comes after it.
  EXPECT_EQ(boxes().size(), 1u);
  EXPECT_EQ(catalogue_.classCount, 0);
}

TEST_F(StartCatalogue, WithNoCatalogueAnywhereTheErrorBoxSaysWhereItLooked) {
  CurrentDirectoryScope inScratch(scratch_.path());
  // Three ways of having no demo to offer: no path at all, a path where nothing stands, and a
  // folder instead of a file. None may lead to the question.
  for (const fs::path& demo : {fs::path(), scratch_ / "nowhere/linedata.dat", demo_}) {
    // Each round counts from zero, so one box per round can be demanded.
    platform_testing::clearMessageBoxes();
    platform_testing::acknowledgeAllMessageBoxes();
    loadStartCatalogue(catalogue_, nullptr, demo);
    ASSERT_EQ(boxes().size(), 1u) << demo;
    EXPECT_EQ(boxes()[0].caption, "File error!");
    EXPECT_EQ(boxes()[0].type & 0xF, MB_OK);
    EXPECT_EQ(boxes()[0].text.rfind("Error opening line data file linedata.dat\n", 0), 0u);
    EXPECT_NE(boxes()[0].text.find(fs::current_path().string()), std::string::npos);
    // Only the first round starts from the stale count of 5; the later ones show that the count
    // stays at 0.
    EXPECT_EQ(catalogue_.classCount, 0);
  }
}

TEST_F(StartCatalogue, AFolderNamedLikeTheCatalogueCountsAsNoCatalogue) {
  // Makes a directory with the catalogue's name, so a check for mere existence would be fooled.
  fs::create_directories(start_ / "linedata.dat");
  CurrentDirectoryScope inStart(start_);
  platform_testing::answerMessageBox(IDYES);
  loadStartCatalogue(catalogue_, nullptr, demoCatalogue_);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].caption, "Line catalogue") << "the demo's catalogue is offered";
  EXPECT_EQ(catalogue_.classCount, 10);

  platform_testing::clearMessageBoxes();
  platform_testing::acknowledgeAllMessageBoxes();
  // The catalogue still holds the demo's ten classes from the load above, so the final 0 also
  // proves that a failed load empties a filled one.
  loadStartCatalogue(catalogue_, nullptr, fs::path());
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].caption, "File error!");
  EXPECT_NE(boxes()[0].text.find(fs::current_path().string()), std::string::npos);
  EXPECT_EQ(catalogue_.classCount, 0);
}

// A pipe named like the catalogue is not waited on: the boxes say what stands there.
TEST_F(StartCatalogue, APipeNamedLikeTheCatalogueIsNamedInTheBoxes) {
  fs::create_directories(start_);
  // Opening a pipe for reading normally blocks until a writer comes, and none does here. The
  // loader must therefore look at the kind of file before opening it, or the test would hang.
  ASSERT_EQ(mkfifo((start_ / "linedata.dat").c_str(), 0600), 0);
  CurrentDirectoryScope inStart(start_);
  platform_testing::answerMessageBox(IDNO);
  loadStartCatalogue(catalogue_, nullptr, demoCatalogue_);
  platform_testing::acknowledgeAllMessageBoxes();
  loadStartCatalogue(catalogue_, nullptr, fs::path());
  // The boxes were not cleared between the loads: the first is the declined offer, the second the
  // error box with no demo given. Both must explain the pipe.
  ASSERT_EQ(boxes().size(), 2u);
  for (const auto& box : boxes()) {
    EXPECT_NE(box.text.find("The linedata.dat there is not a plain file"), std::string::npos)
        << box.text;
  }
  EXPECT_EQ(boxes()[1].text.rfind("Error opening line data file linedata.dat\n", 0), 0u);
  EXPECT_EQ(catalogue_.classCount, 0);
}

TEST(InstalledDemoCatalogue, StandsInTheShareFolderBesideTheProgramsBinFolder) {
  // Only the form of the path is checked, not that a file stands there, so the test does not
  // depend on an installation.
  const fs::path found = installedDemoCatalogue();
  ASSERT_FALSE(found.empty());
  EXPECT_TRUE(found.is_absolute());
  // A path already in normal form has no "." or ".." steps left in it.
  EXPECT_EQ(found, found.lexically_normal());
  EXPECT_EQ(found.filename(), "linedata.dat");
  EXPECT_EQ(found.parent_path().filename(), "demo");
  EXPECT_EQ(found.parent_path().parent_path().filename(), "korva");
}

}  // namespace
