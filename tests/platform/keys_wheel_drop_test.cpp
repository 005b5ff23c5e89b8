// Keys, the wheel, dropped files and picture files, as the platform hands them to the program.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/platform/platform_fixture.h"
#include "tests/support/scratch_dir.h"

namespace {

using KeysWheelDrop = PlatformTest;
using platform_testing::Modifiers;

// Plays keys, wheel turns and file drops into windows of the fixture's class and checks the
// messages that arrive. What outlasts the message is read from the hooks' log afterwards; what is
// valid only during handling, such as key state or a drop handle, is read inside an onMessage hook
// set before the input. The last test instead saves a recorded picture to disk and checks which
// targets are accepted.
TEST_F(KeysWheelDrop, KeysArriveAsVirtualKeysWithTheirModifiersAndRepeats) {
  HWND main = createTopLevel();
  UINT shiftSeen = 0;
  hooks().onMessage = [&](HWND, UINT message, WPARAM) {
    // Counted inside the hook because the modifier counts as down only while its key's message is
    // handled. 0x8000 is the "down" bit of GetKeyState.
    if (message == WM_KEYDOWN && (GetKeyState(VK_SHIFT) & 0x8000)) ++shiftSeen;
  };
  // The first flag is Shift and the second Control, as the key state checks at the end of this
  // test show.
  platform_testing::pressKey(main, 'Z', {true, true, false});
  platform_testing::pressKey(main, VK_RIGHT, {}, true);
  platform_testing::pressKey(main, VK_OEM_MINUS);
  const auto downs = messagesOf(WM_KEYDOWN);
  ASSERT_EQ(downs.size(), 3u);
  EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>('Z'));
  EXPECT_EQ(downs[0].lParam & kKeyRepeatBit, 0);
  EXPECT_EQ(downs[1].wParam, VK_RIGHT);
  EXPECT_NE(downs[1].lParam & kKeyRepeatBit, 0);
  EXPECT_EQ(downs[2].wParam, VK_OEM_MINUS);
  EXPECT_EQ(shiftSeen, 1u);
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);  // only while its key's message is handled
  EXPECT_EQ(messagesOf(WM_KEYUP).size(), 2u);    // a held, repeating key is not released
  platform_testing::holdModifierKeys({false, true, false});
  EXPECT_NE(GetKeyState(VK_CONTROL) & 0x8000, 0);
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
  // Held modifiers stay down until released, unlike those passed with a single key.
  platform_testing::releaseModifierKeys();
}

TEST_F(KeysWheelDrop, AWheelTurnAChildLeavesGoesToItsParentInTheParentsCoordinates) {
  HWND main = createTopLevel();
  HWND child = createChild(main, 7, 100, 50, 200, 100);
  // The child's procedure leaves the message to DefWindowProcA, which passes it to the parent, so
  // one turn is logged twice.
  platform_testing::turnWheel(child, 10, 20, -kWheelDelta, {true, false, false});
  const auto turns = messagesOf(WM_MOUSEWHEEL);
  ASSERT_EQ(turns.size(), 2u);
  EXPECT_EQ(turns[0].window, child);
  EXPECT_EQ(turns[1].window, main);
  // The turn is a signed 16-bit value in the high word; without the cast a negative turn would
  // read as a large positive number.
  EXPECT_EQ(static_cast<short>(HIWORD(turns[1].wParam)), -kWheelDelta);
  EXPECT_NE(LOWORD(turns[1].wParam) & MK_SHIFT, 0);
  // The child's origin plus the point in it: 100 + 10 = 110 and 50 + 20 = 70.
  EXPECT_EQ(GET_X_LPARAM(turns[1].lParam), 110);
  EXPECT_EQ(GET_Y_LPARAM(turns[1].lParam), 70);
}

TEST_F(KeysWheelDrop, DroppedFilesReachTheWindowThatAcceptsThem) {
  HWND main = createTopLevel();
  HWND child = createChild(main, 7, 100, 50, 200, 100);
  platform_testing::dropFiles(main, 5, 5, {"/data/a.fits"});
  EXPECT_TRUE(messagesOf(WM_DROPFILES).empty());  // not accepted yet
  std::vector<std::string> paths;
  POINT at{};
  hooks().onMessage = [&](HWND, UINT message, WPARAM wParam) {
    if (message != WM_DROPFILES) return;
    auto drop = reinterpret_cast<HDROP>(wParam);
    // The index 0xFFFFFFFF asks for the number of files instead of a path.
    for (UINT i = 0; i < DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0); ++i) {
      // Room for 7 characters and the terminator, so "/data/a.fits" is cut to "/data/a" while the
      // returned length is still the full 12.
      char path[8];
      const UINT length = DragQueryFileA(drop, i, path, sizeof path);
      paths.push_back(std::to_string(length) + ":" + path);
    }
    DragQueryPoint(drop, &at);
    // Releases the drop, so every query has to come before it.
    DragFinish(drop);
  };
  DragAcceptFiles(main, TRUE);
  // The child does not accept files, so the drop goes to its parent, with the point moved by the
  // child's origin.
  platform_testing::dropFiles(child, 10, 20, {"/data/a.fits", "/b.txt"});
  ASSERT_EQ(messagesOf(WM_DROPFILES).size(), 1u);
  EXPECT_EQ(messagesOf(WM_DROPFILES)[0].window, main);
  EXPECT_EQ(paths, (std::vector<std::string>{"12:/data/a", "6:/b.txt"}));  // cut to the buffer
  EXPECT_EQ(at.x, 110);
  EXPECT_EQ(at.y, 70);
}

TEST_F(KeysWheelDrop, PictureFilesAreWrittenByExtensionAndNothingElseIsReplaced) {
  HWND main = createTopLevel();
  HDC dc = CreateEnhMetaFileA(GetDC(main), nullptr, nullptr, nullptr);
  MoveToEx(dc, 10, 10, nullptr);
  LineTo(dc, 300, 200);
  HENHMETAFILE picture = CloseEnhMetaFile(dc);
  ScratchDir folder("korva-picture");
  int width = 0, height = 0;
  ASSERT_TRUE(GetPictureSize(picture, &width, &height));
  EXPECT_EQ(width, 290);
  // The extension picks the format, and "p.SVG" shows that its case does not matter.
  for (const char* name : {"p.png", "p.SVG", "p.pdf"}) {
    const std::string path = (folder.path() / name).string();
    EXPECT_TRUE(SavePictureFileA(picture, path.c_str(), 100, 80)) << name;
    EXPECT_GT(std::filesystem::file_size(path), 0u) << name;
  }
  const std::string text = (folder.path() / "p.txt").string();
  EXPECT_FALSE(SavePictureFileA(picture, text.c_str(), 100, 80));
  EXPECT_FALSE(std::filesystem::exists(text));
  const std::string fifo = (folder.path() / "pipe.png").string();
  // The name ends in .png but the target is a pipe, not a regular file. Opening a pipe for writing
  // can block until somebody reads it, so the save has to refuse it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(SavePictureFileA(picture, fifo.c_str(), 100, 80));
  // A width of 0 is refused although the name and folder would do.
  EXPECT_FALSE(SavePictureFileA(picture, (folder.path() / "big.png").string().c_str(), 0, 80));
  DeleteEnhMetaFile(picture);
}

}  // namespace
