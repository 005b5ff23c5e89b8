// The Python module against the program on the batch benchmark's survey (1000 program spectra,
// 1000 standards of 2001 points): korva.classify_files beside korva-classify on the same threads
// (goal: within 1.2 x), and korva.classify of five inputs beside the numpy peer on them. Each
// side is an interpreter of its own that imports korva and then does one step, so both pay the
// same start-up: korva-classify is run from Python as a subprocess, as a script would run it
// without the module. The figures are medians of interleaved pairs. Then, inside one
// interpreter: korva.classify beside the same work called from C++ (goal: within 1.1 x), on 1
// and 8 threads (goal: at least 5 x), read_spectrum1d beside read_spectrum (goal: within
// 1.5 x), the chunked Dask recipe beside a plain loop, and, where the real spectra are
// (KORVA_REALDATA or ../shared/realdata), korva.classify on them as read and with prepare=True.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/paired_ratio.h"
#include "classify/flux_level.h"
#include "python/array_program.h"
#include "python/prepared_list.h"
#include "workspace/whole_spectrum.h"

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

// What the driver step printed on its standard output; empty when it failed.
std::string driverOutput(const std::string& arguments) {
  std::string text;
  FILE* pipe = popen(driver(arguments).c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    text.append(buffer, got);
  }
  return pclose(pipe) == 0 ? text : std::string();
}

// Seconds per spectrum of what korva.classify has C++ do for each of the survey's first 100
// spectra against its standards read once: the spectrum onto the grid, the report, the flux
// level. The median of 3 runs.
double cxxSecondsPerSpectrum(const fs::path& dir) {
  std::vector<std::string> names;
  std::ifstream listed(dir / "stan.rec");
  for (std::string name; listed >> name;) names.push_back(name);
  const PreparedList list = prepareList(names, (dir / "standards").string());
  std::vector<WholeSpectrum> spectra;
  for (int i = 0; i < 100; ++i) {
    spectra.push_back(
        readWholeSpectrum((dir / "spectra" / ("star" + std::to_string(i) + ".rec")).c_str()));
  }
  std::vector<double> times;
  for (int repeat = 0; repeat < 3; ++repeat) {
    const auto start = std::chrono::steady_clock::now();
    for (const WholeSpectrum& spectrum : spectra) {
      std::vector<float> wavelength, flux;
      for (const SpectrumPoint& point : spectrum.points) {
        wavelength.push_back(point.wavelength);
        flux.push_back(point.flux);
      }
      const auto samples = std::make_unique_for_overwrite<GridSamples>();
      const ProgramOnGrid onGrid =
          programFromArrays(wavelength.data(), flux.data(), wavelength.size(), *samples);
      const Classification result = classifyOnList(*samples, onGrid.gridCount, "star", list);
      const FluxLevelCheck level =
          fluxLevelOfResult(result, list.levels, *samples, onGrid.gridCount);
      if (result.entries.empty() || level.outOfLine) return 0.0;
    }
    times.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return paired_detail::median(times) / static_cast<double>(spectra.size());
}

// The driver's numbers on one line, as doubles (none when it failed).
std::vector<double> numbersOf(const std::string& line) {
  std::istringstream words(line);
  std::vector<double> numbers;
  for (double number; words >> number;) numbers.push_back(number);
  return numbers;
}

// The figures measured inside one interpreter.
bool printInterpreterFigures(const fs::path& dir, const std::string& where) {
  const double cxx = cxxSecondsPerSpectrum(dir);
  const std::vector<double> each = numbersOf(driverOutput("each " + where));
  if (each.size() != 2 || cxx <= 0) return false;
  std::printf("classify, standards read once, per spectrum: korva.classify %.1f us, the "
              "extension's call %.1f us, C++ %.1f us\n", each[0] * 1e6, each[1] * 1e6,
              cxx * 1e6);
  std::printf("korva.classify / C++: %.3f x, / the extension's call: %.3f x (goal: at most "
              "1.1)\n", each[0] / cxx, each[0] / each[1]);
  const std::vector<double> threads = numbersOf(driverOutput("threads " + where));
  if (threads.size() != 2) return false;
  std::printf("korva.classify of 600 spectra: 1 thread %.3f s, 8 threads %.3f s: %.2f x "
              "(goal: at least 5; the machine's other load counts against it)\n", threads[0],
              threads[1], threads[0] / threads[1]);
  const char* source = std::getenv("KORVA_SOURCE_DIR");
  const fs::path tree = source ? source : ".";
  std::string files = quoted((dir / "spectra" / "star0.rec").string());
  for (const char* demo : {"data/demo/fits/g2v_table_rows.fits", "data/demo/fits/g2v_image_log.fits",
                           "data/demo/fits/g2v_image_linear.fits.gz",
                           "../shared/archives/sdss-spec-0266-51602-0013.fits"}) {
    if (fs::is_regular_file(tree / demo)) files += " " + quoted((tree / demo).string());
  }
  std::istringstream reads(driverOutput("read " + where + " " + files));
  for (std::string line; std::getline(reads, line);) {
    const std::string name = line.substr(0, line.find(' '));
    const std::vector<double> times = numbersOf(line.substr(name.size()));
    if (times.size() != 3) return false;
    std::printf("%s: read_spectrum %.1f us, read_spectrum1d %.1f us: %.2f x (goal: at most "
                "1.5); read_spectrum and specutils' Spectrum1D(...) by hand %.1f us: %.2f x\n",
                name.c_str(), times[0] * 1e6, times[1] * 1e6, times[1] / times[0],
                times[2] * 1e6, times[1] / times[2]);
  }
  const std::vector<double> dask = numbersOf(driverOutput("dask " + where));
  if (dask.size() != 4) return false;
  std::printf("4000 spectra x 30 standards: one loop %.3f s; in 32 chunks, Dask on 8 processes "
              "%.3f s (%.2f x the loop's speed), on 8 threads %.3f s (%.2f x); one Dask task "
              "per spectrum on 8 threads %.3f s (%.2f x)\n", dask[0], dask[2], dask[0] / dask[2],
              dask[1], dask[0] / dask[1], dask[3], dask[0] / dask[3]);
  const char* real = std::getenv("KORVA_REALDATA");
  const fs::path realdata = real ? fs::path(real) : tree / ".." / "shared" / "realdata";
  if (fs::is_regular_file(realdata / "index.csv")) {
    std::istringstream lines(driverOutput("realdata " + where + " " + quoted(realdata.string()) +
                                          " " + quoted((tree / "data" / "demo").string())));
    for (std::string line; std::getline(lines, line);) {
      const std::vector<double> counts = numbersOf(line);
      if (counts.size() != 5 || counts[1] <= 0) return false;
      std::printf("real spectra against the demo's stan.rec, %s: %.0f of %.0f warned; "
                  "temperature class right %.1f %%, within one class %.1f %%\n",
                  counts[0] != 0 ? "prepare=True" : "as read", counts[2], counts[1],
                  100 * counts[3] / counts[1], 100 * counts[4] / counts[1]);
    }
  }
  return true;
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
    ok = printInterpreterFigures(dir, where) && ok;
  }
  if (!ok) std::printf("python_module_bench: a run failed; the figures above are not valid\n");
  fs::remove_all(dir);
  return 0;
}
