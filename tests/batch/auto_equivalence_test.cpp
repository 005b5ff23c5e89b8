// The reports of korva-classify against those "Auto" writes when driven through the window, on
// the demo library: the same bytes, and the summary's two results are the standards Auto loads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/app/main_window_fixture.h"
#include "tests/batch/batch_fixture.h"
#include "workspace/command_ids.h"

namespace {

const fs::path kDemo = fs::path(KORVA_SOURCE_DIR) / "data" / "demo";

// Runs the window and the command line tool on one temporary copy of the demo library, so the
// reports that "Auto" writes land there and not in the source tree.
class AutoAgainstBatch : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    std::string pattern = (fs::temp_directory_path() / "korva-auto-batch-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the folder's real name is in the string only
    // after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    fs::copy(kDemo, dir, fs::copy_options::recursive);
  }
  void TearDown() override {
    fs::remove_all(dir);
    MainWindowTest::TearDown();
  }

  // The file names of the demo's program spectra: those with a report name of their own.
  std::vector<std::string> programs() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("hd_")) names.push_back(name);
    }
    // Directory iteration has no fixed order; sorting makes each run go through the spectra in the
    // same sequence.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir;
};

// Appends the first letter of the extension to ".aco": "hd_1.rec" gives "hd_1.acor" and "hd_1.nor"
// gives "hd_1.acon". The name must contain a dot.
std::string reportNameOf(const std::string& program) {
  const std::size_t dot = program.rfind('.');
  return program.substr(0, dot) + ".aco" + program.substr(dot + 1, 1);
}

TEST_F(AutoAgainstBatch, ReportsAreTheBytesAutoWritesAndTheResultsTheStandardsItLoads) {
  const std::vector<std::string> names = programs();
  // With an empty list the loops below would check nothing and the test would pass.
  ASSERT_GE(names.size(), 6u);
  std::snprintf(theWorkspace.startDirectory, sizeof theWorkspace.startDirectory, "%s", dir.c_str());
  std::snprintf(theWorkspace.dataPath, sizeof theWorkspace.dataPath, "%s", dir.c_str());
  std::snprintf(theWorkspace.standardsPath, sizeof theWorkspace.standardsPath, "%s",
                (dir / "standards").c_str());
  std::map<std::string, std::string> autoReports;
  // For each program spectrum, the file names that "Auto" left in slots 0 and 2, on either side of
  // the spectrum in slot 1.
  std::map<std::string, std::pair<std::string, std::string>> loaded;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    platform_testing::answerFileDialog((dir / name).string());
    command(slotButtonId(1, 4));
    ASSERT_EQ(theWorkspace.slots[1].loaded, 1);
    command(kAuto);
    const fs::path report = dir / reportNameOf(name);
    ASSERT_TRUE(fs::exists(report));
    autoReports[name] = readText(report);
    loaded[name] = {fs::path(theWorkspace.slots[0].sourcePath).filename().string(),
                    fs::path(theWorkspace.slots[2].sourcePath).filename().string()};
  }
  // The shell expands the patterns inside the copied folder. The separate output folder keeps
  // these reports from overwriting those written through the window.
  const CommandRun batch = runInFolder(dir,
                                       "korva-classify --standards-dir standards --out batch "
                                       "--summary summary.tsv hd_*.rec hd_*.nor");
  ASSERT_EQ(batch.status, 0) << batch.err;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(readText(dir / "batch" / reportNameOf(name)), autoReports[name]);
    const std::string row = name + "\t" + loaded[name].first + "\t";
    const std::string summary = readText(dir / "summary.tsv");
    // The leading line break ties the match to the start of a row, so a name that merely ends
    // another entry is not taken for it.
    const std::size_t at = summary.find("\n" + row);
    ASSERT_NE(at, std::string::npos) << summary;
    const std::string line = summary.substr(at + 1, summary.find('\n', at + 1) - at - 1);
    // The tabs on both sides require a whole field, so a standard whose name is part of a longer
    // one does not match.
    EXPECT_NE(line.find("\t" + loaded[name].second + "\t"), std::string::npos) << line;
  }
}

}  // namespace
