// The Python module against the program on the batch benchmark's survey (1000 program spectra,
// 1000 standards of 2001 points): korva.classify_files beside korva-classify on the same threads
// (goal: within 1.2 x), and korva.classify of five inputs beside the numpy peer on them. Each
// side is an interpreter of its own that imports korva and then does one step, so both pay the
// same start-up: korva-classify is run from Python as a subprocess, as a script would run it
// without the module. The figures are medians of interleaved pairs.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/paired_ratio.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBatchPairs = 7;
constexpr int kOneInputPairs = 3;

bool shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string quoted(const std::string& text) {
  return "'" + text + "'";
}

// The driver script run in the interpreter the module was built for, with the built module.
std::string driver(const std::string& arguments) {
  const char* source = std::getenv("KORVA_SOURCE_DIR");
  const fs::path script = fs::path(source ? source : ".") / "bench" / "python_module_driver.py";
  return "PYTHONPATH=" + quoted(KORVA_PYTHON_PATH) + " " + quoted(KORVA_PYTHON) + " " +
         quoted(script.string()) + " " + arguments;
}

}  // namespace

int main() {
  std::string pattern = (fs::temp_directory_path() / "korva-python-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path dir = pattern;
  const std::string where = quoted(dir.string());
  bool ok = shell(driver("survey " + where));
  const unsigned cores = std::thread::hardware_concurrency();
  const std::string jobs = std::to_string(cores);
  const std::string program =
      driver("program " + where + " " + jobs + " " + quoted(KORVA_CLASSIFY_BINARY));
  const std::string module = driver("files " + where + " " + jobs);
  if (ok) {
    const PairedTimes batch = timePairs([&] { ok = shell(module) && ok; },
                                        [&] { ok = shell(program) && ok; }, kBatchPairs);
    std::printf("1000 inputs x 1000 standards of 2001 points, %u threads each\n", cores);
    printPairs("korva.classify_files", "korva-classify (subprocess)", batch);
    std::printf("classify_files / korva-classify: %.3f x (goal: at most 1.2)\n", batch.medianRatio);
    const PairedTimes one =
        timePairs([&] { ok = shell(driver("some " + where)) && ok; },
                  [&] { ok = shell(driver("peer " + where)) && ok; }, kOneInputPairs);
    std::printf("5 inputs x 1000 standards, one at a time (each standard read again for each)\n");
    printPairs("korva.classify", "numpy peer", one);
    std::printf("numpy peer / korva.classify: %.1f x\n",
                one.medianRatio > 0 ? 1.0 / one.medianRatio : 0.0);
    // What every Python side above pays before its work begins.
    const PairedTimes start =
        timePairs([&] { ok = shell(driver("start " + where)) && ok; },
                  [&] { ok = shell(driver("start " + where)) && ok; }, kOneInputPairs);
    std::printf("interpreter start with korva and numpy imported: %.3f s (median)\n",
                start.medianSecondsA);
  }
  if (!ok) std::printf("python_module_bench: a run failed; the figures above are not valid\n");
  fs::remove_all(dir);
  return 0;
}
