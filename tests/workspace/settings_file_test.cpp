// The settings file: what each line of "korva.ini" sets, what is written back, and that a
// failed or misplaced write never loses or spoils the settings of the last run.
#include "workspace/settings_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/testing.h"
#include "workspace/command_ids.h"
#include "workspace/text_line.h"

namespace fs = std::filesystem;

namespace {

// Kept at namespace scope because a window procedure is a plain function without access to the
// fixture. It only grows as messages arrive, so SetUp and the table loop set it back to 0.
int fullWidthPosts = 0;

// A "Full Width" command counts when it is delivered, not when it is posted, so a test has to run
// the message loop before it looks at the count.
LRESULT CALLBACK countingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == kFullWidth) ++fullWidthPosts;
  return DefWindowProcA(window, message, wParam, lParam);
}

// Binary mode keeps each line end as written, so the comparisons below are byte for byte. A file
// that cannot be opened yields an empty string.
std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A start directory of its own as the current directory, a window that counts the "Full Width"
// commands posted to it, and message boxes acknowledged and recorded.
class SettingsFileTest : public testing::Test {
 protected:
  // The process id and the test name together make the directory unique, so parallel runs do not
  // share a korva.ini. Anything left there under the same name is removed first, since a stale
  // settings file would change what the test reads.
  void SetUp() override {
    previous_ = fs::current_path();
    dir_ =
        fs::temp_directory_path() / ("korva-settings-" + std::to_string(getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    ws_ = std::make_unique<Workspace>();
    resetWorkspace(*ws_);
    strcpy(ws_->startDirectory, dir_.c_str());
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = countingProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "Settings Test Window";
    RegisterClassA(&windowClass);
    window_ = CreateWindowExA(0, "Settings Test Window", "KORVA", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                              100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    fullWidthPosts = 0;
    platform_testing::acknowledgeAllMessageBoxes(true);
    platform_testing::clearMessageBoxes();
  }
  // The current directory is moved back before the folder is deleted. Otherwise the process would
  // stand in a removed directory, and the next SetUp could not query its current path.
  void TearDown() override {
    platform_testing::resetPlatform();
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }

  // Reads `text` as korva.ini into a fresh workspace; posted commands are delivered.
  void read(const std::string& text) {
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before the read begins.
    std::ofstream(dir_ / "korva.ini", std::ios::binary) << text;
    readInto(*ws_);
  }
  // Takes the workspace as a parameter so that a round trip can read into a second one. The
  // message loop runs before returning, because "full width: TRUE" takes effect through a posted
  // command that the counter would otherwise miss.
  void readInto(Workspace& ws) {
    readSettings(ws, window_);
    platform_testing::runUntilIdle();
  }

  fs::path dir_;
  fs::path previous_;
  std::unique_ptr<Workspace> ws_;
  HWND window_ = nullptr;
};

// Each row gives a whole file and the complete state expected after it, so a line that changes a
// setting it does not own fails too. A row with no effective line expects the start values: 0, 1,
// 0.0, no post and a single blank for both paths.
TEST_F(SettingsFileTest, EachLineSetsItsSetting) {
  struct Case {
    const char* what;
    std::string file;
    int whiteOnBlack;
    int colorOn;
    float stackOffset;
    int fullWidthPosts;
    std::string dataPath;
    std::string standardsPath;
  };
  // 254 characters is the longest path expected to be taken. One more is already too long, as the
  // 255-character path in the write test shows.
  const std::string longest(254, 'p');
  // A path key takes the next line whatever it holds, so "wob: TRUE" after "data path:" becomes
  // the path. With 300 q's, the "wob: TRUE" glued to them is skipped with that line, while "color:
  // FALSE" on the next line still counts. "TRUEly" turns color on and "true" turns it off, so the
  // value is matched by its upper-case beginning.
  const Case cases[] = {
      {"empty file", "", 0, 1, 0.0f, 0, " ", " "},
      {"written by the program",
       "data path:\n/data/prog\nstandards path:\n/data/std\nwob: TRUE\ncolor: FALSE\n"
       "full width: TRUE\noffset: 0.300000\n",
       1, 0, 0.3f, 1, "/data/prog", "/data/std"},
      {"paths whole, blanks kept, \\r\\n removed",
       "data path:\n  two  blanks  \r\nstandards path:\nC:\\stan dir\\\n", 0, 1, 0.0f, 0,
       "  two  blanks  ", "C:\\stan dir\\"},
      {"longest path", "data path:\n" + longest + "\nwob: TRUE\n", 1, 1, 0.0f, 0, longest, " "},
      {"too long a path is passed over whole",
       "data path:\n" + std::string(300, 'q') + "wob: TRUE\ncolor: FALSE\n", 0, 0, 0.0f, 0, " ",
       " "},
      {"path line at the end without a line feed", "standards path:\n/last", 0, 1, 0.0f, 0, " ",
       "/last"},
      {"standards path: as the last line", "standards path:\n", 0, 1, 0.0f, 0, " ", " "},
      {"a path line is never a key", "data path:\nwob: TRUE\n", 0, 1, 0.0f, 0, "wob: TRUE", " "},
      {"color: FALSE and lower-case true", "color: true\n", 0, 0, 0.0f, 0, " ", " "},
      {"color: TRUE after FALSE", "color: FALSE\ncolor: TRUEly\n", 0, 1, 0.0f, 0, " ", " "},
      {"wob: FALSE keeps the start value", "wob: FALSE\n", 0, 1, 0.0f, 0, " ", " "},
      {"key after blanks", "  wob: TRUE\n color: FALSE\n", 0, 1, 0.0f, 0, " ", " "},
      {"one word only", "wob:TRUE\nfull width:TRUE\n", 0, 1, 0.0f, 0, " ", " "},
      {"full width twice", "full width: TRUE\nfull width: TRUE\n", 0, 1, 0.0f, 2, " ", " "},
      {"offset 1.5 and then a negative one", "offset: 1.5\noffset: -2.25\n", 0, 1, -2.25f, 0, " ",
       " "},
      {"offset without a number, NaN, infinity", "offset: 1.5\noffset:\noffset: nan\noffset: inf\n",
       0, 1, 1.5f, 0, " ", " "},
      {"keys compared in full, case-sensitive", "Wob: TRUE\ncolor FALSE\nfull: TRUE\n", 0, 1, 0.0f,
       0, " ", " "},
  };
  for (const Case& c : cases) {
    // Both resets are needed for each row, since settings and posts would otherwise carry over
    // into rows that expect start values.
    resetWorkspace(*ws_);
    fullWidthPosts = 0;
    read(c.file);
    EXPECT_EQ(ws_->whiteOnBlack, c.whiteOnBlack) << c.what;
    EXPECT_EQ(ws_->colorOn, c.colorOn) << c.what;
    EXPECT_FLOAT_EQ(ws_->stackOffset, c.stackOffset) << c.what;
    EXPECT_EQ(fullWidthPosts, c.fullWidthPosts) << c.what;
    EXPECT_EQ(ws_->dataPath, c.dataPath) << c.what;
    EXPECT_EQ(ws_->standardsPath, c.standardsPath) << c.what;
  }
}

// An unset path is one blank, and it is written as a line holding that blank. The line after each
// path key is thus present even when nothing is set, and it reads back as the same unset value.
TEST_F(SettingsFileTest, NoFileLeavesTheStartValuesAndWritesACompleteFile) {
  readInto(*ws_);
  EXPECT_STREQ(ws_->dataPath, " ");
  EXPECT_STREQ(ws_->standardsPath, " ");
  EXPECT_EQ(ws_->whiteOnBlack, 0);
  EXPECT_EQ(ws_->colorOn, 1);
  EXPECT_EQ(fullWidthPosts, 0);
  writeSettings(*ws_, window_);
  EXPECT_EQ(readWhole(dir_ / "korva.ini"),
            "data path:\n \nstandards path:\n \nwob: FALSE\ncolor: TRUE\nfull width: FALSE\n"
            "offset: 0.000000\n");
  EXPECT_TRUE(platform_testing::messageBoxes().empty());
}

// Reading goes into a second workspace, so the values can only have come from the file. The data
// path begins and ends with a blank to show that path lines are not trimmed.
TEST_F(SettingsFileTest, WrittenSettingsReadBack) {
  strcpy(ws_->dataPath, " /spectra with blanks ");
  strcpy(ws_->standardsPath, "/standards");
  ws_->whiteOnBlack = 1;
  ws_->colorOn = 0;
  ws_->fullWidth = 1;
  ws_->stackOffset = 0.3f;
  writeSettings(*ws_, window_);
  EXPECT_EQ(readWhole(dir_ / "korva.ini"),
            "data path:\n /spectra with blanks \nstandards path:\n/standards\nwob: TRUE\n"
            "color: FALSE\nfull width: TRUE\noffset: 0.300000\n");
  auto back = std::make_unique<Workspace>();
  resetWorkspace(*back);
  readInto(*back);
  EXPECT_STREQ(back->dataPath, " /spectra with blanks ");
  EXPECT_STREQ(back->standardsPath, "/standards");
  EXPECT_EQ(back->whiteOnBlack, 1);
  EXPECT_EQ(back->colorOn, 0);
  // Full width comes back as one command to the window, so the post is checked and not a field of
  // the workspace.
  EXPECT_EQ(fullWidthPosts, 1);
  EXPECT_FLOAT_EQ(back->stackOffset, 0.3f);
}

// Two kinds of path are unfit: one too long for the reader, and one holding a line end, whose
// remainder would become a line of its own. Here "/a\nwob: TRUE" would switch on white on black at
// the next start.
TEST_F(SettingsFileTest, PathsThatCannotBeReadBackWholeAreWrittenUnset) {
  const std::string tooLong(255, 'x');
  strcpy(ws_->dataPath, tooLong.c_str());
  strcpy(ws_->standardsPath, "/a\nwob: TRUE");
  writeSettings(*ws_, window_);
  const std::string text = readWhole(dir_ / "korva.ini");
  // The 31 characters are 11 for "data path:\n", 16 for "standards path:\n" and 2 for each blank
  // line.
  EXPECT_EQ(text.substr(0, 31), "data path:\n \nstandards path:\n \n");
  auto back = std::make_unique<Workspace>();
  resetWorkspace(*back);
  readInto(*back);
  EXPECT_EQ(back->whiteOnBlack, 0) << "nothing of a path is read as a setting";
  strcpy(ws_->dataPath, "/carriage\rreturn");
  EXPECT_EQ(settingsFileText(*ws_).substr(0, 13), "data path:\n \n");
}

TEST_F(SettingsFileTest, WriteGoesToTheStartDirectoryAndNowhereElse) {
  const fs::path elsewhere = dir_ / "elsewhere";
  fs::create_directories(elsewhere);
  fs::current_path(elsewhere);
  writeSettings(*ws_, window_);
  EXPECT_TRUE(fs::exists(dir_ / "korva.ini"));
  // The write itself moves the current directory to the start directory, which is why the second
  // half has to go back to "elsewhere" first.
  EXPECT_EQ(fs::current_path(), dir_);

  // Without a start directory (too long to keep), nothing is written in the current folder.
  fs::remove(dir_ / "korva.ini");
  fs::current_path(elsewhere);
  // No settings were read in this test, so with the start directory empty there is no folder left
  // to write to, and the error box is expected.
  ws_->startDirectory[0] = '\0';
  writeSettings(*ws_, window_);
  EXPECT_FALSE(fs::exists(elsewhere / "korva.ini"));
  EXPECT_FALSE(fs::exists(dir_ / "korva.ini"));
  ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);
  const platform_testing::MessageBoxRecord& box = platform_testing::messageBoxes()[0];
  EXPECT_EQ(box.text, "Error writing INI file");
  EXPECT_EQ(box.caption, "Write error!");
  EXPECT_EQ(box.type, MB_OK);
  EXPECT_EQ(box.owner, window_);
}

// A start folder whose path is longer than the start directory holds (left empty at creation):
// the settings go back into the folder they were read from.
TEST_F(SettingsFileTest, AStartFolderWithALongPathGetsItsSettingsBack) {
  // Each step adds 61 characters in a component short enough for a file name. From 50 characters
  // the path grows to 111, 172, 233, 294 and then 355, where the loop stops.
  fs::path deep = dir_;
  while (deep.string().size() <= 300) deep /= std::string(60, 'd');
  fs::create_directories(deep);
  std::ofstream(deep / "korva.ini") << "wob: TRUE\n";
  fs::current_path(deep);
  ws_->startDirectory[0] = '\0';
  readInto(*ws_);
  ASSERT_EQ(ws_->whiteOnBlack, 1);
  ws_->colorOn = 0;
  // Moving away before the write means that only the folder remembered from the read can lead back
  // to the right korva.ini.
  fs::current_path(dir_);
  writeSettings(*ws_, window_);
  EXPECT_TRUE(platform_testing::messageBoxes().empty());
  EXPECT_EQ(fs::current_path(), deep);
  EXPECT_NE(readWhole(deep / "korva.ini").find("wob: TRUE\ncolor: FALSE\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "korva.ini"));
}

// A pipe or a device named korva.ini is never waited on or read for ever: it counts as no
// settings file. Of a huge file only the first kOwnTextFileLimit bytes are read.
TEST_F(SettingsFileTest, SettingsThatAreNoPlainFileOrHugeAreReadWithoutWaiting) {
  const fs::path ini = dir_ / "korva.ini";
  // Opening a pipe for reading normally blocks until a writer appears, so a reader that simply
  // opened it would hang here instead of failing.
  ASSERT_EQ(mkfifo(ini.c_str(), 0600), 0);
  readInto(*ws_);
  for (const char* device : {"/dev/zero", "/dev/urandom"}) {
    fs::remove(ini);
    // The link makes korva.ini lead to a device that delivers bytes without end, so the check has
    // to look at the link's target.
    fs::create_symlink(device, ini);
    readInto(*ws_);
  }
  EXPECT_STREQ(ws_->dataPath, " ");
  EXPECT_EQ(ws_->colorOn, 1);

  fs::remove(ini);
  std::ofstream(ini, std::ios::binary) << "wob: TRUE\n";
  fs::resize_file(ini, 2ull << 30);  // 2 GB, sparse
  {
    // Opening for both reading and writing keeps the 2 GB file; an output stream alone would cut
    // it to nothing.
    std::fstream file(ini, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(kOwnTextFileLimit + 100));
    // The leading line feed ends the run of zero bytes, so "color: FALSE" would count as a line of
    // its own if the reader got that far.
    file << "\ncolor: FALSE\n";
  }
  readInto(*ws_);
  EXPECT_EQ(ws_->whiteOnBlack, 1);
  EXPECT_EQ(ws_->colorOn, 1) << "a line beyond the limit is not read";
}

// The disk fills up under the write: the file size limit makes every write past 16 bytes fail.
TEST_F(SettingsFileTest, FailedWriteKeepsTheOldSettings) {
  const std::string old = "wob: TRUE\n";
  std::ofstream(dir_ / "korva.ini") << old;
  // By default this signal ends the process when a write passes the size limit. Ignored, it lets
  // the write fail with an error that the code under test can handle.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  // Only the soft limit is lowered; the hard limit stays, so the old value can be restored. The 10
  // bytes of the old settings fit under 16, the new text does not.
  const rlimit small = {16, limit.rlim_max};
  setrlimit(RLIMIT_FSIZE, &small);
  writeSettings(*ws_, window_);
  // Restored before the checks, because the limit holds for the whole process and would also cut a
  // test log written to a file.
  setrlimit(RLIMIT_FSIZE, &limit);
  EXPECT_EQ(readWhole(dir_ / "korva.ini"), old);
  ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);
  EXPECT_EQ(platform_testing::messageBoxes()[0].text, "Error writing INI file");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
      << "no temporary left behind";
}

}  // namespace
