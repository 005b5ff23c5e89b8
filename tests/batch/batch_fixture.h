// A survey in a temporary folder (generated standards, a list, program spectra) and a way to run
// korva-classify on it as a user does, from a shell.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

inline std::string readText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline void writeText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A synthetic spectrum from `first` to `last` angstrom: a sloping continuum with absorption
// lines whose depths and places follow `type`, moved by `shift` angstrom.
inline std::string syntheticSpectrum(int type, double shift, double first = 3780.0,
                                     double last = 4640.0, double step = 0.43) {
  std::string text = "# synthetic spectrum, type " + std::to_string(type) + "\n";
  char line[64];
  for (double w = first; w <= last; w += step) {
    double flux = 1.0 - 0.0002 * (w - 3800.0);
    for (int j = 0; j < 6; ++j) {
      const double centre = 3850.0 + 130.0 * j + 7.0 * std::sin(type * 1.3 + j) + shift;
      const double depth = 0.2 + 0.1 * std::cos(type * 0.7 + 2.0 * j);
      flux *= 1.0 - depth * std::exp(-0.5 * std::pow((w - centre) / (2.0 + j % 3), 2));
    }
    std::snprintf(line, sizeof line, "%8.2f %f\n", w, flux);
    text += line;
  }
  return text;
}

struct CommandRun {
  int status;
  std::string out;
  std::string err;
};

// Runs a shell command line in `folder`, with korva-classify on the path; its standard input is
// empty and its outputs are captured.
inline CommandRun runInFolder(const fs::path& folder, const std::string& commandLine) {
  const fs::path out = folder / ".run.out";
  const fs::path err = folder / ".run.err";
  const std::string full = "cd '" + folder.string() + "' && PATH='" +
                           fs::path(KORVA_CLASSIFY_BINARY).parent_path().string() +
                           "':\"$PATH\" && { " + commandLine + " ; } >'" + out.string() + "' 2>'" +
                           err.string() + "' </dev/null";
  const int status = std::system(full.c_str());
  CommandRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(out), readText(err)};
  fs::remove(out);
  fs::remove(err);
  return run;
}

class BatchTest : public testing::Test {
 protected:
  static constexpr int kStandardCount = 12;
  static constexpr int kInputCount = 9;

  void SetUp() override {
    folder =
        fs::temp_directory_path() / ("korva_batch_" + std::to_string(getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder / "standards");
    fs::create_directories(folder / "spectra");
    std::string list;
    for (int i = 0; i < kStandardCount; ++i) {
      const std::string name = "std" + std::to_string(i) + ".rec";
      writeText(folder / "standards" / name, syntheticSpectrum(i, 0.0));
      list += name + (i % 4 == 3 ? "\n" : " ");
    }
    writeText(folder / "stan.rec", list);
    for (int i = 0; i < kInputCount; ++i) {
      writeText(folder / "spectra" / ("star" + std::to_string(i) + ".rec"),
                syntheticSpectrum(i % kStandardCount, 0.8 * (i % 5) - 1.6, 3790.0 + i, 4630.0));
    }
  }

  void TearDown() override {
    std::error_code ignored;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(folder, ignored);
  }

  CommandRun shell(const std::string& commandLine) const {
    return runInFolder(folder, commandLine);
  }

  CommandRun classify(const std::string& arguments) const {
    return shell("korva-classify " + arguments);
  }

  fs::path folder;
};
