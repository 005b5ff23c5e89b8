// A stacked File 1 keeps its own values beside the displayed ones: a session with a second slot
// and a stacking offset saves, after Normalize or Rectify, the very bytes the unstacked session
// saves, whatever the units of the fluxes (1 for the demo, 1e-9 for Pickles, 1e-14 for STELIB).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "processing/accept.h"
#include "processing/continuum.h"
#include "processing/normalization.h"
#include "processing/rectification.h"
#include "processing/smooth_command.h"
#include "tests/support/scratch_dir.h"
#include "workspace/command_ids.h"
#include "workspace/slot_commands.h"

namespace fs = std::filesystem;

namespace {

// The real spectra beside the source tree, or where KORVA_REALDATA points.
fs::path realData() {
  const char* set = std::getenv("KORVA_REALDATA");
  return set != nullptr ? fs::path(set) : fs::path(KORVA_SOURCE_DIR) / ".." / "shared" / "realdata";
}

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// How many different flux texts the saved lines hold.
size_t distinctFluxes(const std::string& saved) {
  std::istringstream lines(saved);
  std::set<std::string> fluxes;
  std::string wavelength;
  std::string flux;
  while (lines >> wavelength >> flux) fluxes.insert(flux);
  return fluxes.size();
}

// What the session does to File 1 between loading and Accept.
enum class Work { Normalize, Rectify, NudgeSmoothNormalize };

class StackedSlot : public testing::Test {
 protected:
  void SetUp() override {
    ws_ = std::make_unique<Workspace>();
    platform_testing::acknowledgeAllMessageBoxes();
  }
  void TearDown() override { platform_testing::resetPlatform(); }

  // File 1 and File 2 opened, the offset set as the Offset buttons leave it, "Reset Scale", the
  // work and "Accept" with its save: the bytes saved, empty when nothing was.
  std::string savedSession(const fs::path& file1, const fs::path& file2, float offset, Work work,
                           const std::string& saveName) {
    Workspace& ws = *ws_;
    resetWorkspace(ws);
    Shell shell{};
    if (!loadSpectrumIntoSlot(ws, 0, file1.c_str(), nullptr, nullptr)) return {};
    if (!loadSpectrumIntoSlot(ws, 1, file2.c_str(), nullptr, nullptr)) return {};
    ws.stackOffset = offset;
    rebuildPlotPoints(ws);
    resetView(ws);
    if (work == Work::NudgeSmoothNormalize) {
      runSlotCommand(ws, slotButtonId(0, 0), nullptr, nullptr, shell.fileNameBuffer);  // "+"
      smoothSlot(ws, 0);
    }
    if (work == Work::Rectify) {
      rectifyCommand(ws, nullptr, nullptr);
    } else {
      normalizeCommand(ws, nullptr);
    }
    const fs::path saved = dir_ / saveName;
    platform_testing::answerFileDialog(saved.string());
    acceptCommand(ws, shell);
    return fs::exists(saved) ? readBytes(saved) : std::string();
  }

  std::unique_ptr<Workspace> ws_;
  ScratchDir dir_{"korva-stacked"};
};

TEST_F(StackedSlot, SavesTheBytesOfTheUnstackedSessionWhateverTheFluxUnits) {
  const fs::path demo = fs::path(KORVA_SOURCE_DIR) / "data" / "demo";
  const fs::path real = realData();
  const struct {
    fs::path file1;
    fs::path file2;
  } pairs[] = {
      {demo / "g2v_demo.txt", demo / "a0v_demo.txt"},
      {real / "pickles1998" / "pk_g2v.txt", real / "pickles1998" / "pk_k0iii.txt"},
      {real / "stelib" / "stl_hd012479.txt", real / "stelib" / "stl_g319.txt"},
  };
  const float oneStepUp = static_cast<float>(0.0 + 0.1);  // Offset "u" once
  for (const auto& pair : pairs) {
    if (!fs::exists(pair.file1) || !fs::exists(pair.file2)) {
      std::cout << "skipped, not found: " << pair.file1 << "\n";
      continue;
    }
    for (Work work : {Work::Normalize, Work::Rectify, Work::NudgeSmoothNormalize}) {
      const std::string what =
          pair.file1.filename().string() + " work " + std::to_string(static_cast<int>(work));
      const std::string unstacked = savedSession(pair.file1, pair.file2, 0.0f, work, "flat.out");
      ASSERT_FALSE(unstacked.empty()) << what;
      // Not flattened to a few values: the spectrum itself was saved.
      EXPECT_GT(distinctFluxes(unstacked), 100u) << what;
      for (float offset : {oneStepUp, 0.5f, 3.0f}) {
        const std::string stacked = savedSession(pair.file1, pair.file2, offset, work, "up.out");
        EXPECT_TRUE(stacked == unstacked) << what << " at offset " << offset;
      }
      EXPECT_TRUE(platform_testing::messageBoxes().empty())
          << what << ": " << platform_testing::messageBoxes()[0].text;
    }
  }
}

// Every spectrum of the real-data index as File 1 (KORVA_REALDATA_ALL=1; some twenty seconds):
// how many stacked sessions save the unstacked bytes, and how many save a flattened spectrum.
TEST_F(StackedSlot, EveryRealSpectrumSavesItsUnstackedBytes) {
  if (std::getenv("KORVA_REALDATA_ALL") == nullptr) GTEST_SKIP() << "KORVA_REALDATA_ALL not set";
  const fs::path real = realData();
  std::ifstream index(real / "index.csv");
  if (!index) GTEST_SKIP() << "no " << (real / "index.csv");
  const fs::path file2 = real / "pickles1998" / "pk_k0iii.txt";
  std::string line;
  std::getline(index, line);  // the column names
  int files = 0;
  int same[3] = {};
  int flattened[3] = {};
  while (std::getline(index, line)) {
    const fs::path file1 = real / line.substr(0, line.find(','));
    ++files;
    for (Work work : {Work::Normalize, Work::Rectify, Work::NudgeSmoothNormalize}) {
      const int w = static_cast<int>(work);
      const std::string unstacked = savedSession(file1, file2, 0.0f, work, "flat.out");
      const std::string low =
          savedSession(file1, file2, static_cast<float>(0.0 + 0.1), work, "low.out");
      const std::string high = savedSession(file1, file2, 0.5f, work, "high.out");
      same[w] += !unstacked.empty() && low == unstacked && high == unstacked;
      flattened[w] += distinctFluxes(low) < 20;
    }
  }
  const char* names[] = {"Normalize", "Rectify", "+, s, Normalize"};
  for (int w = 0; w < 3; ++w) {
    std::cout << names[w] << ": " << same[w] << " of " << files
              << " stacked sessions save the unstacked bytes; " << flattened[w] << " flattened\n";
    EXPECT_EQ(same[w], files) << names[w];
  }
}

// The displayed points stay what they are for drawing: the own ones raised by the slot's share.
TEST_F(StackedSlot, DisplayedPointsAreTheOwnOnesRaised) {
  Workspace& ws = *ws_;
  resetWorkspace(ws);
  const std::vector<float> fluxes = {2e-14f, 3e-14f, 2.5e-14f, 4e-14f, 1e-14f, 3.5e-14f, 2e-14f};
  for (int s : {0, 1}) {
    SpectrumSlot& slot = ws.slots[s];
    slot.loaded = 1;
    slot.pointCount = static_cast<int>(fluxes.size());
    for (size_t i = 0; i < fluxes.size(); ++i) {
      slot.sourcePoints[i] = {4000.0f + static_cast<float>(i), fluxes[i]};
    }
  }
  ws.stackOffset = 0.5f;
  rebuildPlotPoints(ws);
  rectifyCommand(ws, nullptr, nullptr);
  // Maxima at 3e-14 and 4e-14 and 3.5e-14, though all seven points display as 0.5.
  ASSERT_EQ(ws.continuum.count, 3);
  EXPECT_EQ(ws.continuum.ownFlux[1], 4e-14f);
  EXPECT_EQ(ws.continuum.flux[1], 0.5f);
  divideOwnByContinuum(ws.slots[0], ws.continuum);
  const SpectrumSlot& slot0 = ws.slots[0];
  EXPECT_EQ(slot0.ownPoints[3].flux, 1.0f);
  EXPECT_FLOAT_EQ(slot0.ownPoints[4].flux, 1e-14f / 3.75e-14f);
  for (int i = 0; i < slot0.pointCount; ++i) {
    EXPECT_EQ(slot0.plotPoints[i].flux, static_cast<float>(slot0.ownPoints[i].flux + 0.5)) << i;
    EXPECT_EQ(slot0.plotPoints[i].wavelength, slot0.ownPoints[i].wavelength) << i;
  }
  EXPECT_EQ(ws.slots[1].plotPoints[1].flux, 3e-14f);  // the bottom slot is not raised
}

}  // namespace
