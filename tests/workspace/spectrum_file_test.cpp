/*
 * Checks readSpectrumFile and writeSpectrumFile end to end on real files, with a scratch directory
 * for each test. Reading goes from a file into a slot's sourcePoints and yields the slot number or
 * -1; writing takes slot 0's ownPoints and yields true or false. Message boxes are recorded
 * instead of waiting for a user, and that record is shared state, so the loops that count boxes
 * clear it before each call. The refusal tests plant earlier content, provoke a failure, then
 * compare the slot or the file with what was planted.
 */
#include "workspace/spectrum_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "reference_reader.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps CR and NUL bytes as they are. A file that cannot be opened yields an empty
// string, so a missing output shows up as a failed comparison.
std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the next line uses it. An existing file is truncated in place and keeps its permissions.
void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A recognisable non-null handle that is never dereferenced here; tests compare it with the
// recorded owner to see that the caller's window was passed through to the message box.
HWND fakeOwner() {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1234));
}

// A fresh workspace, a scratch directory, and message boxes answered and recorded.
class SpectrumFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ws_ = std::make_unique<Workspace>();
    resetWorkspace(*ws_);
    // Process id plus test name keeps test processes that run side by side out of each other's
    // files.
    dir_ = fs::temp_directory_path() /
           ("korva-spectrum-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a directory left by an aborted run could carry the same name;
    // namesIn checks need it to start empty.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    platform_testing::acknowledgeAllMessageBoxes(true);
    // The record lives outside the fixture, so boxes from an earlier test would otherwise be
    // counted in this one.
    platform_testing::clearMessageBoxes();
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path fixture(const char* name) const { return fs::path(KORVA_FIXTURE_DIR) / name; }

  // Gives slot `slot` a recognisable earlier spectrum, not loaded.
  void giveEarlierSpectrum(int slot) {
    SpectrumSlot& s = ws_->slots[slot];
    // Three samples at 5000, 5001 and 5002, which none of the refused files contain, so a partial
    // overwrite is visible.
    s.pointCount = 3;
    for (int j = 0; j < 3; ++j) s.sourcePoints[j] = {5000.0f + j, 0.5f};
    // Left at 0 so that a failed read that marks the slot as loaded is caught.
    s.loaded = 0;
  }

  int read(int slot, const fs::path& path) {
    return readSpectrumFile(*ws_, slot, path.c_str(), fakeOwner());
  }

  // Returns a copy, not a view, so a snapshot taken before a read stays valid for comparison
  // afterwards.
  std::vector<SpectrumPoint> samplesOf(int slot) const {
    const SpectrumSlot& s = ws_->slots[slot];
    return {s.sourcePoints, s.sourcePoints + s.pointCount};
  }

  std::unique_ptr<Workspace> ws_;
  fs::path dir_;
};

void expectSamples(const std::vector<SpectrumPoint>& actual,
                   const std::vector<SpectrumPoint>& expected) {
  // ASSERT leaves only this helper, not the calling test; it is here so that the loop cannot index
  // past the shorter vector.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Exact float equality is intended: the reader has to produce the same float as the literal.
    // It does not tell 0.0 from -0.0.
    EXPECT_EQ(actual[i].wavelength, expected[i].wavelength) << "sample " << i;
    EXPECT_EQ(actual[i].flux, expected[i].flux) << "sample " << i;
  }
}

// Kept in file order, with 3900 after 4861.33, so a reader that sorted by wavelength would fail.
const std::vector<SpectrumPoint> kMixedLinesSamples = {
    {4861.33f, 0.95f}, {3900.0f, -1.5f}, {4900.5f, 0.75f}, {4901.0f, 0.5f}, {4902.25f, 0.01f}};

TEST_F(SpectrumFileTest, ReadsDataLinesAndSkipsTheRest) {
  // Distinct non-zero values, so a reset or refit of the view during reading would change xSpan
  // from 2.
  ws_->view = {1, 2, 3, 4};
  std::strcpy(ws_->slots[1].label, "before");
  EXPECT_EQ(read(1, fixture("mixed_lines.dat")), 1);
  expectSamples(samplesOf(1), kMixedLinesSamples);
  EXPECT_EQ(ws_->slots[1].loaded, 1);
  // The caller rebuilds, names and fits; the reader leaves all of that alone.
  EXPECT_STREQ(ws_->slots[1].label, "before");
  EXPECT_EQ(ws_->view.xSpan, 2);
  EXPECT_EQ(ws_->loadedCount, 0);
  // Copying the samples on into plotPoints would put 4861.33 here.
  EXPECT_EQ(ws_->slots[1].plotPoints[0].wavelength, 0.0f);
  EXPECT_TRUE(platform_testing::messageBoxes().empty());
}

TEST_F(SpectrumFileTest, WindowsLineEndsReadLikeUnixOnes) {
  EXPECT_EQ(read(2, fixture("windows_line_ends.dat")), 2);
  expectSamples(samplesOf(2), kMixedLinesSamples);
}

TEST_F(SpectrumFileTest, FileWithoutDataLinesIsRefusedAndChangesNothing) {
  giveEarlierSpectrum(1);
  const std::vector<SpectrumPoint> earlier = samplesOf(1);
  writeBytes(dir_ / "empty.dat", "");
  // Each line misses in its own way: no number first, a word before the number, a comma where
  // blank space must separate the two, and a second value that is not finite.
  writeBytes(dir_ / "prose.txt", "Observing log\nseeing 1.2 arcsec\n4861.33,0.95\n3801 nan\n");
  // The explicit length keeps the embedded NULs, at which a plain C string would stop; 13 counts
  // the literal's own terminator too. The literal is split because \x7f followed directly by E
  // would be read as one longer hex escape.
  writeBytes(dir_ / "binary.bin", std::string("\x7f"
                                              "ELF\0\x01\x02\xff\xfe\n\0\0",
                                              13));
  for (const fs::path& path : {fixture("comments_only.dat"), dir_ / "empty.dat", dir_ / "prose.txt",
                               dir_ / "binary.bin"}) {
    platform_testing::clearMessageBoxes();
    EXPECT_EQ(read(1, path), -1) << path;
    EXPECT_EQ(ws_->slots[1].loaded, 0) << path;
    expectSamples(samplesOf(1), earlier);
    // ASSERT rather than EXPECT, because element 0 is taken on the next line.
    ASSERT_EQ(platform_testing::messageBoxes().size(), 1u) << path;
    const platform_testing::MessageBoxRecord& box = platform_testing::messageBoxes()[0];
    EXPECT_EQ(box.text, path.string() + "\nholds no spectrum: no line begins with two numbers.");
    EXPECT_EQ(box.caption, "Read Error!");
    EXPECT_EQ(box.owner, fakeOwner());
  }
}

TEST_F(SpectrumFileTest, UnreadableFilesShowTheReadErrorAndChangeNothing) {
  giveEarlierSpectrum(3);
  // A pipe or a device would never end: only plain files are read.
  ASSERT_EQ(mkfifo((dir_ / "pipe.dat").c_str(), 0600), 0);
  // On Linux a directory can be opened for reading, so refusing it takes more than noticing a
  // failed open.
  std::vector<fs::path> unreadable = {dir_ / "missing.dat", dir_, dir_ / "pipe.dat", "/dev/zero"};
  if (geteuid() != 0) {  // permissions do not stop the superuser
    writeBytes(dir_ / "locked.dat", "4000 1\n");
    fs::permissions(dir_ / "locked.dat", fs::perms::none);
    unreadable.push_back(dir_ / "locked.dat");
  }
  auto before = std::make_unique<SpectrumSlot>(ws_->slots[3]);
  for (const fs::path& path : unreadable) {
    platform_testing::clearMessageBoxes();
    EXPECT_EQ(read(3, path), -1) << path;
    // Compares the whole slot byte for byte, which also covers fields that samplesOf does not look
    // at, such as the label.
    EXPECT_EQ(std::memcmp(before.get(), &ws_->slots[3], sizeof(SpectrumSlot)), 0) << path;
    ASSERT_EQ(platform_testing::messageBoxes().size(), 1u) << path;
    const platform_testing::MessageBoxRecord& box = platform_testing::messageBoxes()[0];
    EXPECT_EQ(box.owner, fakeOwner());
    // The old first line, then the file and why it could not be opened.
    EXPECT_EQ(box.text.rfind("Error opening file\n" + path.string() + "\n", 0), 0u) << box.text;
    // The system's reason varies in wording, so the test only demands that some text follows the
    // file name.
    EXPECT_GT(box.text.size(), ("Error opening file\n" + path.string() + "\n").size()) << path;
    EXPECT_EQ(box.caption, "Read Error!");
    EXPECT_EQ(box.type, MB_OK);
  }
}

TEST_F(SpectrumFileTest, NonFiniteNumbersAreSkippedLikeMalformedLines) {
  // 1e999 overflows to infinity and is dropped, while 1e-50 underflows to 0, which is finite, so
  // the last line alone gives a sample.
  writeBytes(dir_ / "special.dat", "nan 1\n4000 inf\n1e999 1\n4000 -infinity\n4001 1e-50\n");
  EXPECT_EQ(read(0, dir_ / "special.dat"), 0);
  expectSamples(samplesOf(0), {{4001.0f, 0.0f}});
}

// Binary bytes, NUL bytes and a 10 MB line read like the fgets and sscanf reader reads them.
TEST_F(SpectrumFileTest, HostileBytesReadLikeTheReferenceReader) {
  std::mt19937 random(5);
  std::string binary;
  for (int i = 0; i < 200000; ++i) binary.push_back(static_cast<char>(random()));
  // The explicit length 8 keeps the NUL inside the second line. It ends the string for sscanf
  // after 4001, so that line holds one number and gives no sample.
  binary += "\n4000 1\n" + std::string("4001\0 2\n", 8) + "4002 3\n";
  std::string longLine;
  while (longLine.size() < 10'000'000) longLine += "4100.5 0.25 ";
  longLine += "\n4200 4\n";
  for (const std::string& bytes : {binary, longLine}) {
    writeBytes(dir_ / "hostile.dat", bytes);
    ASSERT_EQ(read(0, dir_ / "hostile.dat"), 0);
    std::vector<SpectrumPoint> expected = referenceSamples(bytes);
    // The reference reader has no capacity. The long line splits into about 39,000 pieces of 255
    // characters, each giving a sample, so its result is cut to what a slot can hold.
    if (expected.size() > kMaxPoints) expected.resize(kMaxPoints);
    expectSamples(samplesOf(0), expected);
  }
}

// Wavelengths rise in quarters, which two decimals and a float both hold exactly, so tests can
// compare them with ==. For i = 5 the line is " 3001.25 6.000000".
std::string numberedLines(int count) {
  std::string text;
  char line[64];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "%8.2f %f\n", 3000.0 + i * 0.25, 1.0 + i % 10);
    text += line;
  }
  return text;
}

TEST_F(SpectrumFileTest, MoreThanAFullSlotKeepsTheFirstSamplesAndTellsTheUser) {
  // Exactly full is the boundary: every sample fits, so no box may appear.
  writeBytes(dir_ / "full.dat", numberedLines(kMaxPoints));
  EXPECT_EQ(read(0, dir_ / "full.dat"), 0);
  EXPECT_EQ(ws_->slots[0].pointCount, kMaxPoints);
  EXPECT_TRUE(platform_testing::messageBoxes().empty());

  writeBytes(dir_ / "long.dat", "# many\n" + numberedLines(kMaxPoints + 5));
  // Truncation counts as success: the slot number comes back, and the box is a notice rather than
  // a refusal.
  EXPECT_EQ(read(1, dir_ / "long.dat"), 1);
  EXPECT_EQ(ws_->slots[1].pointCount, kMaxPoints);
  // The last kept sample is number kMaxPoints - 1 of the file, which shows that the surplus was
  // dropped from the end.
  EXPECT_EQ(ws_->slots[1].sourcePoints[kMaxPoints - 1].wavelength,
            static_cast<float>(3000.0 + (kMaxPoints - 1) * 0.25));
  ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);
  const platform_testing::MessageBoxRecord& box = platform_testing::messageBoxes()[0];
  EXPECT_EQ(box.owner, fakeOwner());
  EXPECT_NE(box.text.find("long.dat"), std::string::npos) << box.text;
  EXPECT_NE(box.text.find("16000"), std::string::npos) << box.text;
  EXPECT_EQ(box.type, MB_OK);
}

// A file far larger than a slot's samples: the reader stops at the first sample beyond the slot
// rather than reading on to learn that more follow. The tail is a hole of a terabyte, which a
// reader going to the end would not get through before the test's time runs out.
TEST_F(SpectrumFileTest, HugeFileIsReadOnlyUpToTheFirstSampleBeyondTheSlot) {
  const fs::path path = dir_ / "huge.dat";
  writeBytes(path, numberedLines(kMaxPoints + 1));
  std::error_code error;
  // Growing a file this way leaves a hole that reads as NUL bytes and takes almost no disk space.
  // The error_code form lets a file system that refuses the size skip the test instead of
  // throwing.
  fs::resize_file(path, std::uintmax_t{1} << 40, error);
  if (error) GTEST_SKIP() << "no sparse file of a terabyte here: " << error.message();
  EXPECT_EQ(read(0, path), 0);
  EXPECT_EQ(ws_->slots[0].pointCount, kMaxPoints);
  ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);
  EXPECT_NE(platform_testing::messageBoxes()[0].text.find("16000"), std::string::npos);
}

TEST_F(SpectrumFileTest, HugeFileWithoutSamplesEarlyIsRefusedAtItsLimitAndChangesNothing) {
  // One sample, then 8 GB of NUL bytes: nothing in the first 128 MB ends the reading.
  const fs::path path = dir_ / "sparse.dat";
  writeBytes(path, "4000.0 1.0\n");
  std::error_code error;
  fs::resize_file(path, std::uintmax_t{8} << 30, error);
  if (error) GTEST_SKIP() << "no sparse file of 8 GB here: " << error.message();
  // Planted before the read because the file does begin with a valid sample: a reader that stored
  // samples in the slot as it went would have overwritten the first of these by the time the limit
  // stops it.
  giveEarlierSpectrum(1);
  const std::vector<SpectrumPoint> before = samplesOf(1);
  EXPECT_EQ(read(1, path), -1);
  expectSamples(samplesOf(1), before);
  EXPECT_EQ(ws_->slots[1].loaded, 0);
  ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);
  EXPECT_EQ(platform_testing::messageBoxes()[0].text,
            path.string() + "\nis not a spectrum that can be read: the text is longer than 128 "
                            "MB, the most of a text spectrum that is read");
  EXPECT_EQ(platform_testing::messageBoxes()[0].caption, "Read Error!");
}

// Slot 0's own points as the old printf-based writer would have written them.
std::string printfLines(const Workspace& ws) {
  // printf takes its decimal point from the locale; with a decimal comma the expected text would
  // never match. The setting is process-wide and is not restored.
  std::setlocale(LC_NUMERIC, "C");
  std::string text;
  char line[800];
  for (int j = 0; j < ws.slots[0].pointCount; ++j) {
    const SpectrumPoint& p = ws.slots[0].ownPoints[j];
    // The conversion to double is exact, so rounding starts from the float's true value. The
    // largest float has 39 digits before the point, so two of them fit the buffer easily.
    std::snprintf(line, sizeof line, "%8.2f %f\n", static_cast<double>(p.wavelength),
                  static_cast<double>(p.flux));
    text += line;
  }
  return text;
}

TEST_F(SpectrumFileTest, WritesSlotZeroAsEightPointTwoAndSixDecimals) {
  // Rounding and width cases. 0.125 is an exact tie, 0.12 under round-half-to-even; 123456.79
  // outgrows the width of eight; negative zero keeps its sign; 4000.005f is really about
  // 4000.00488 and so prints as 4000.00, not 4000.01.
  const SpectrumPoint points[] = {{3933.66f, 0.512347f}, {-12.5f, -0.0004f}, {0.125f, 0.5f},
                                  {123456.79f, 1e20f},   {-0.0f, -0.0f},     {5.0f, 3.4e38f},
                                  {4000.005f, 1e-7f}};
  ws_->slots[0].pointCount = static_cast<int>(std::size(points));
  std::copy(std::begin(points), std::end(points), ws_->slots[0].ownPoints);
  ASSERT_TRUE(writeSpectrumFile(*ws_, (dir_ / "out.out").c_str(), fakeOwner()));
  const std::string written = readBytes(dir_ / "out.out");
  // A literal anchor beside the computed comparison: eight columns, a space, eight characters and
  // the line end make 18.
  EXPECT_EQ(written.substr(0, 18), " 3933.66 0.512347\n");
  EXPECT_EQ(written, printfLines(*ws_));
  EXPECT_TRUE(platform_testing::messageBoxes().empty());
}

TEST_F(SpectrumFileTest, WrittenFileReadsBackToTheSamePoints) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> flux(-2.0f, 2.0f);
  ws_->slots[0].pointCount = 2000;
  for (int j = 0; j < 2000; ++j) ws_->slots[0].ownPoints[j] = {3800.0f + j * 0.37f, flux(random)};
  const fs::path path = dir_ / "round.out";
  ASSERT_TRUE(writeSpectrumFile(*ws_, path.c_str(), fakeOwner()));
  // Read into slot 1 so that slot 0 still holds the originals to compare with.
  ASSERT_EQ(read(1, path), 1);
  ASSERT_EQ(ws_->slots[1].pointCount, 2000);
  for (int j = 0; j < 2000; ++j) {
    // Two decimals lose up to 0.005. The extra 1e-3 covers float rounding, as floats above 4096
    // lie about 0.0005 apart. The flux bound below follows the same reasoning for six decimals.
    EXPECT_NEAR(ws_->slots[1].sourcePoints[j].wavelength, ws_->slots[0].ownPoints[j].wavelength,
                0.005 + 1e-3);
    EXPECT_NEAR(ws_->slots[1].sourcePoints[j].flux, ws_->slots[0].ownPoints[j].flux, 5e-7 + 1e-7);
  }
}

TEST_F(SpectrumFileTest, SavingThroughASymbolicLinkUpdatesTheFileItNames) {
  writeBytes(dir_ / "real.out", "old\n");
  // The target is relative, so it resolves against the link's directory, not the current one.
  fs::create_symlink("real.out", dir_ / "link.out");
  ws_->slots[0].pointCount = 1;
  ws_->slots[0].ownPoints[0] = {3933.66f, 0.512347f};
  ASSERT_TRUE(writeSpectrumFile(*ws_, (dir_ / "link.out").c_str(), fakeOwner()));
  // Renaming a new file over the given name would replace the link and leave real.out old; this
  // check and the next together rule that out.
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.out"));
  EXPECT_EQ(readBytes(dir_ / "real.out"), " 3933.66 0.512347\n");
}

TEST_F(SpectrumFileTest, ReplacingAFileKeepsItsPermissions) {
  const fs::path path = dir_ / "kept.out";
  writeBytes(path, "old\n");
  // Mode 0640 differs from both the 0644 a new file gets under the common umask 022 and the 0600
  // of mkstemp, so it survives only if it is carried over on purpose.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ws_->slots[0].pointCount = 1;
  ws_->slots[0].ownPoints[0] = {4000.0f, 1.0f};
  ASSERT_TRUE(writeSpectrumFile(*ws_, path.c_str(), fakeOwner()));
  EXPECT_EQ(readBytes(path), " 4000.00 1.000000\n");
  EXPECT_EQ(fs::status(path).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Every name in the scratch directory.
std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator promises no order, so the names are sorted to compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(SpectrumFileTest, FailedWriteNamesTheFileAndLeavesTheOldOneWhole) {
  const fs::path path = dir_ / "precious.out";
  writeBytes(path, "4000.00 1.000000\n");
  // At 18 or more bytes a line, a full slot is far longer than the 4096 bytes allowed below.
  ws_->slots[0].pointCount = kMaxPoints;
  for (int j = 0; j < kMaxPoints; ++j) ws_->slots[0].ownPoints[j] = {4000.0f + j, 1.0f};

  // A file size limit makes the write fail part-way, as a full disk would.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit is lowered, so it can be raised again without privileges. With SIGXFSZ
  // ignored, a write beyond it fails with an error instead of ending the process.
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool written = writeSpectrumFile(*ws_, path.c_str(), fakeOwner());
  // Restored before any check, since the limit applies to the whole process and would also hit
  // test output that goes to a file.
  setrlimit(RLIMIT_FSIZE, &saved);

  EXPECT_FALSE(written);
  EXPECT_EQ(readBytes(path), "4000.00 1.000000\n");
  // A failed save must also clear away whatever partial file it made.
  EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"precious.out"});
  ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);
  const platform_testing::MessageBoxRecord& box = platform_testing::messageBoxes()[0];
  EXPECT_EQ(box.owner, fakeOwner());
  EXPECT_NE(box.text.find(path.string()), std::string::npos) << box.text;
  EXPECT_EQ(box.type, MB_OK);
}

TEST_F(SpectrumFileTest, ReadOnlyFileRefusesTheSave) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser";
  const fs::path path = dir_ / "standard.out";
  writeBytes(path, "4000.00 1.000000\n");
  // The folder stays writable, so putting a new file in place by rename would succeed; the refusal
  // has to come from the old file's own permissions.
  fs::permissions(path, fs::perms::owner_read);
  ws_->slots[0].pointCount = 1;
  EXPECT_FALSE(writeSpectrumFile(*ws_, path.c_str(), fakeOwner()));
  EXPECT_EQ(readBytes(path), "4000.00 1.000000\n");
  EXPECT_EQ(platform_testing::messageBoxes().size(), 1u);
}

// Saving where a device, a FIFO or a socket stands leaves it in place: a rename would put a plain
// file there (as the superuser, saving to /dev/null would remove the device).
TEST_F(SpectrumFileTest, SpecialFilesAreNeverReplaced) {
  const fs::path fifo = dir_ / "pipe.out";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path socketPath = dir_ / "sock.out";
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less, because strcpy below also needs room for the terminating NUL; a long temporary
  // directory path fails here instead of overrunning sun_path.
  ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ws_->slots[0].pointCount = 1;
  for (const fs::path& path : {fifo, socketPath}) {
    platform_testing::clearMessageBoxes();
    // Opening a FIFO for writing normally blocks until a reader appears, and none does here, so a
    // writer that simply opened it would hang.
    EXPECT_FALSE(writeSpectrumFile(*ws_, path.c_str(), fakeOwner())) << path;
    ASSERT_EQ(platform_testing::messageBoxes().size(), 1u) << path;
    EXPECT_NE(platform_testing::messageBoxes()[0].text.find("not a regular file"),
              std::string::npos)
        << platform_testing::messageBoxes()[0].text;
  }
  // Closing the descriptor does not remove the name that bind created, so the socket can still be
  // checked below.
  close(listener);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_socket(socketPath));
  EXPECT_EQ(namesIn(dir_), (std::vector<std::string>{"pipe.out", "sock.out"}));
}

TEST_F(SpectrumFileTest, SavingThroughALinkToAMissingFileCreatesTheFile) {
  fs::create_directory(dir_ / "spectra");
  // The link dangles at first: its target's folder exists but the file does not, so the save has
  // to create the file there and not beside the link.
  fs::create_symlink("spectra/new.out", dir_ / "link.out");
  ws_->slots[0].pointCount = 1;
  ws_->slots[0].ownPoints[0] = {3933.66f, 0.512347f};
  ASSERT_TRUE(writeSpectrumFile(*ws_, (dir_ / "link.out").c_str(), fakeOwner()));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.out"));
  EXPECT_EQ(readBytes(dir_ / "spectra" / "new.out"), " 3933.66 0.512347\n");
  EXPECT_EQ(namesIn(dir_ / "spectra"), std::vector<std::string>{"new.out"});
}

TEST_F(SpectrumFileTest, NamesOfEveryLegalLengthCanBeSaved) {
  ws_->slots[0].pointCount = 1;
  ws_->slots[0].ownPoints[0] = {4000.0f, 1.0f};
  // 255 bytes is the usual limit for one file name. A name of 249 leaves room for six more
  // characters and one of 255 for none, so a temporary name formed by lengthening the target's
  // would not fit.
  for (const size_t length : {size_t{249}, size_t{255}}) {
    const std::string name = std::string(length - 4, 'n') + ".out";
    // Starts each length from an empty directory, so that the listing below can show just one
    // name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    writeBytes(dir_ / name, "old\n");
    ASSERT_TRUE(writeSpectrumFile(*ws_, (dir_ / name).c_str(), fakeOwner())) << length;
    EXPECT_EQ(readBytes(dir_ / name), " 4000.00 1.000000\n");
    EXPECT_EQ(namesIn(dir_), std::vector<std::string>{name});
  }
}

TEST_F(SpectrumFileTest, ReplacingAFileKeepsItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser may save a file owned by another";
  const fs::path path = dir_ / "theirs.out";
  writeBytes(path, "old\n");
  // Arbitrary ids, which need no matching account. They differ from the superuser's, so a file
  // newly created by this process would not have them by itself.
  ASSERT_EQ(chown(path.c_str(), 4321, 8765), 0);
  ws_->slots[0].pointCount = 1;
  ASSERT_TRUE(writeSpectrumFile(*ws_, path.c_str(), fakeOwner()));
  // The struct keyword is required because the function stat has the same name.
  struct stat saved;
  ASSERT_EQ(stat(path.c_str(), &saved), 0);
  EXPECT_EQ(saved.st_uid, 4321u);
  EXPECT_EQ(saved.st_gid, 8765u);
}

TEST_F(SpectrumFileTest, WritableFileInAFolderClosedToNewFilesRefusesAndSaysWhy) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser";
  const fs::path folder = dir_ / "closed";
  fs::create_directory(folder);
  writeBytes(folder / "open.out", "4000.00 1.000000\n");
  // Without write permission on the folder, the existing file can still be opened and changed, but
  // no new name can be created beside it.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  ws_->slots[0].pointCount = 1;
  const bool written = writeSpectrumFile(*ws_, (folder / "open.out").c_str(), fakeOwner());
  // Restored before any check can leave the test, because TearDown could not delete the folder's
  // contents otherwise.
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_FALSE(written);
  EXPECT_EQ(readBytes(folder / "open.out"), "4000.00 1.000000\n");
  ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);
  EXPECT_NE(platform_testing::messageBoxes()[0].text.find("The folder is read-only for you"),
            std::string::npos)
      << platform_testing::messageBoxes()[0].text;
}

TEST_F(SpectrumFileTest, WritingOverADirectoryOrIntoAMissingOneFails) {
  fs::create_directory(dir_ / "taken.out");
  ws_->slots[0].pointCount = 1;
  // Two failures at different stages: the target name is held by a directory, and the parent
  // directory does not exist.
  for (const fs::path& path : {dir_ / "taken.out", dir_ / "no-such-dir" / "x.out"}) {
    platform_testing::clearMessageBoxes();
    EXPECT_FALSE(writeSpectrumFile(*ws_, path.c_str(), fakeOwner())) << path;
    ASSERT_EQ(platform_testing::messageBoxes().size(), 1u) << path;
    EXPECT_NE(platform_testing::messageBoxes()[0].text.find(path.string()), std::string::npos);
  }
  // Shows both that no temporary file is left and that the missing directory was not created.
  EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"taken.out"});
  EXPECT_TRUE(fs::is_directory(dir_ / "taken.out"));
}

}  // namespace
