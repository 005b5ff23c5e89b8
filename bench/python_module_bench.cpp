// The Python module against the program on the batch benchmark's survey (1000 program spectra,
// 1000 standards of 2001 points): korva.classify_files beside korva-classify on the same threads
// (goal: within 1.2 x), and korva.classify of one input beside the numpy peer on it. Each side is
// a process of its own, so both pay their start-up; the figures are medians of interleaved pairs.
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

constexpr int kBatchPairs = 3;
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
  const std::string program = "cd " + where + " && " + quoted(KORVA_CLASSIFY_BINARY) +
                              " --jobs " + jobs +
                              " --standards-list stan.rec --standards-dir standards"
                              " --out program-reports --summary program.tsv spectra";
  const std::string module = driver("files " + where + " " + jobs);
  if (ok) {
    const PairedTimes batch = timePairs([&] { ok = shell(module) && ok; },
                                        [&] { ok = shell(program) && ok; }, kBatchPairs);
    std::printf("1000 inputs x 1000 standards of 2001 points, %u threads each\n", cores);
    printPairs("korva.classify_files", "korva-classify", batch);
    std::printf("classify_files / korva-classify: %.3f x (goal: at most 1.2)\n", batch.medianRatio);
    const PairedTimes one = timePairs([&] { ok = shell(driver("one " + where)) && ok; },
                                      [&] { ok = shell(driver("peer " + where)) && ok; },
                                      kOneInputPairs);
    std::printf("one input x 1000 standards, each side in its own interpreter\n");
    printPairs("korva.classify", "numpy peer", one);
    std::printf("numpy peer / korva.classify: %.1f x\n",
                one.medianRatio > 0 ? 1.0 / one.medianRatio : 0.0);
  }
  if (!ok) std::printf("python_module_bench: a run failed; the figures above are not valid\n");
  fs::remove_all(dir);
  return 0;
}
