// The Python module against the program on the batch benchmark's survey (1000 program spectra,
// 1000 standards of 2001 points): korva.classify_files beside korva-classify on the same threads
// (goal: within 1.2 x), and korva.classify of five inputs beside the numpy peer on them. Each
// side is an interpreter of its own that imports korva and then does one step, so both pay the
// same start-up: korva-classify is run from Python as a subprocess, as a script would run it
// without the module. The figures are medians of interleaved pairs. Then, inside one
// interpreter: korva.classify beside the same work called from C++ (goal: within 1.1 x), on 1
// and 8 threads (goal: at least 5 x; read beside the same calls on C++ threads and the machine's
// arithmetic loop), read_spectrum1d beside read_spectrum (goal: within 1.5 x), the chunked Dask
// recipe beside a plain loop, and, where the real spectra are (KORVA_REALDATA or
// ../shared/realdata), korva.classify on them as read and with prepare=True.
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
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

#include "bench/machine_limit.h"
#include "bench/paired_ratio.h"
#include "classify/array_program.h"
#include "classify/flux_level.h"
#include "classify/prepared_list.h"
#include "workspace/whole_spectrum.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBatchPairs = 7;
constexpr int kOneInputPairs = 3;
constexpr int kThreadInputs = 600;  // spectra classified on 1 and on kThreads threads
constexpr int kThreads = 8;
constexpr int kThreadPairs = 5;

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

// The survey's standards read once and its first `count` spectra as arrays, as korva.classify
// is handed them.
struct SurveyArrays {
  PreparedList list;                            // stan.rec's standards, on the grid
  std::vector<std::vector<float>> wavelengths;  // angstrom, one per spectrum
  std::vector<std::vector<float>> fluxes;       // one per spectrum
};

// Reads the survey made in `dir`: stan.rec's standards and the spectra star0 .. star(count-1).
SurveyArrays surveyArrays(const fs::path& dir, int count) {
  std::vector<std::string> names;
  std::ifstream listed(dir / "stan.rec");
  for (std::string name; listed >> name;) names.push_back(name);
  SurveyArrays survey{prepareList(names, (dir / "standards").string()), {}, {}};
  for (int i = 0; i < count; ++i) {
    const WholeSpectrum spectrum =
        readWholeSpectrum((dir / "spectra" / ("star" + std::to_string(i) + ".rec")).c_str());
    std::vector<float>& wavelength = survey.wavelengths.emplace_back();
    std::vector<float>& flux = survey.fluxes.emplace_back();
    for (const SpectrumPoint& point : spectrum.points) {
      wavelength.push_back(point.wavelength);
      flux.push_back(point.flux);
    }
  }
  return survey;
}

// What korva.classify has C++ do for spectrum `i`: the spectrum onto the grid, the report, the
// flux level. False when it gave no result.
bool classifyOne(const SurveyArrays& survey, std::size_t i) {
  const auto samples = std::make_unique_for_overwrite<GridSamples>();
  const ProgramOnGrid onGrid =
      programFromArrays(survey.wavelengths[i].data(), survey.fluxes[i].data(),
                        survey.wavelengths[i].size(), *samples);
  const Classification result = classifyOnList(*samples, onGrid.gridCount, "star", survey.list);
  const FluxLevelCheck level =
      fluxLevelOfResult(result, survey.list.levels, *samples, onGrid.gridCount);
  return !result.entries.empty() && !level.outOfLine;
}

// Seconds per spectrum of classifyOne over the survey's first 100 spectra; the median of 3 runs,
// 0 when a spectrum gave no result.
double cxxSecondsPerSpectrum(const SurveyArrays& survey) {
  std::vector<double> times;
  for (int repeat = 0; repeat < 3; ++repeat) {
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < 100; ++i) {
      if (!classifyOne(survey, i)) return 0.0;
    }
    times.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return paired_detail::median(times) / 100.0;
}

// Seconds for classifyOne over every spectrum of the survey on `threads` threads, each taking
// the next spectrum as it gets free, as a Python thread pool hands them out.
double cxxThreadSeconds(const SurveyArrays& survey, int threads) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  const auto start = std::chrono::steady_clock::now();
  {
    std::vector<std::jthread> pool;
    for (int t = 0; t < threads; ++t) {
      pool.emplace_back([&] {
        for (std::size_t i = next++; i < survey.wavelengths.size(); i = next++) {
          if (!classifyOne(survey, i)) failed = true;
        }
      });
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return failed ? 0.0 : seconds;
}

// The driver's numbers on one line, as doubles (none when it failed).
std::vector<double> numbersOf(const std::string& line) {
  std::istringstream words(line);
  std::vector<double> numbers;
  for (double number; words >> number;) numbers.push_back(number);
  return numbers;
}

// korva.classify on 1 and kThreads threads against the same calls made by C++ threads and the
// machine's arithmetic loop, each a median of kThreadPairs interleaved pairs taken one after the
// other in this run, so that the machine's load of the moment is read with them.
bool printThreadFigures(const SurveyArrays& survey, const std::string& where) {
  const std::vector<double> module =
      numbersOf(driverOutput("threads " + where + " " + std::to_string(kThreadPairs)));
  if (module.size() != 3) return false;
  const PairedTimes cxx =
      measurePairs([&] { return cxxThreadSeconds(survey, 1); },
                   [&] { return cxxThreadSeconds(survey, kThreads); }, kThreadPairs);
  const PairedTimes limit = arithmeticLimit(kThreads, kThreadPairs);
  std::printf(
      "korva.classify of %zu spectra: 1 thread %.3f s, %d threads %.3f s: %.2f x (goal: "
      "at least 5); the same calls on C++ threads %.2f x; the arithmetic loop %.2f x; "
      "korva.classify / the loop %.2f (medians of %d interleaved pairs)\n",
      survey.wavelengths.size(), module[0], kThreads, module[1], module[2], cxx.medianRatio,
      limit.medianRatio, module[2] / limit.medianRatio, kThreadPairs);
  return cxx.medianSecondsA > 0 && cxx.medianSecondsB > 0;
}

// The figures measured inside one interpreter.
bool printInterpreterFigures(const fs::path& dir, const std::string& where) {
  const SurveyArrays survey = surveyArrays(dir, kThreadInputs);
  const double cxx = cxxSecondsPerSpectrum(survey);
  const std::vector<double> each = numbersOf(driverOutput("each " + where));
  if (each.size() != 2 || cxx <= 0) return false;
  std::printf(
      "classify, standards read once, per spectrum: korva.classify %.1f us, the "
      "extension's call %.1f us, C++ %.1f us\n",
      each[0] * 1e6, each[1] * 1e6, cxx * 1e6);
  std::printf(
      "korva.classify / C++: %.3f x, / the extension's call: %.3f x (goal: at most "
      "1.1)\n",
      each[0] / cxx, each[0] / each[1]);
  if (!printThreadFigures(survey, where)) return false;
  const char* source = std::getenv("KORVA_SOURCE_DIR");
  const fs::path tree = source ? source : ".";
  std::string files = quoted((dir / "spectra" / "star0.rec").string());
  for (const char* demo :
       {"data/demo/fits/g2v_table_rows.fits", "data/demo/fits/g2v_image_log.fits",
        "data/demo/fits/g2v_image_linear.fits.gz",
        "../shared/archives/sdss-spec-0266-51602-0013.fits",
        "../shared/archives/mage-UM669_nF.fits",
        "../shared/archives/harps-s1d-2010-09-18T23-42-36.178_A.fits"}) {
    if (!fs::is_regular_file(tree / demo)) continue;
    files += ' ';
    files += quoted((tree / demo).string());
  }
  std::istringstream reads(driverOutput("read " + where + " " + files));
  for (std::string line; std::getline(reads, line);) {
    const std::string name = line.substr(0, line.find(' '));
    const std::vector<double> times = numbersOf(line.substr(name.size()));
    if (times.size() != 5) return false;
    std::printf(
        "%s: read_spectrum %.1f us, read_spectrum1d %.1f us: %.2f x (goal: at most "
        "1.5); read_spectrum and specutils' Spectrum1D(...) by hand %.1f us: %.2f x "
        "(medians of 9 interleaved pairs)\n",
        name.c_str(), times[0] * 1e6, times[1] * 1e6, times[3], times[2] * 1e6, times[4]);
  }
  const std::vector<double> dask = numbersOf(driverOutput("dask " + where));
  if (dask.size() != 4) return false;
  std::printf(
      "4000 spectra x 30 standards: one loop %.3f s; in 32 chunks, Dask on 8 processes "
      "%.3f s (%.2f x the loop's speed), on 8 threads %.3f s (%.2f x); one Dask task "
      "per spectrum on 8 threads %.3f s (%.2f x)\n",
      dask[0], dask[2], dask[0] / dask[2], dask[1], dask[0] / dask[1], dask[3], dask[0] / dask[3]);
  const char* real = std::getenv("KORVA_REALDATA");
  const fs::path realdata = real ? fs::path(real) : tree / ".." / "shared" / "realdata";
  if (fs::is_regular_file(realdata / "index.csv")) {
    std::istringstream lines(driverOutput("realdata " + where + " " + quoted(realdata.string()) +
                                          " " + quoted((tree / "data" / "demo").string())));
    for (std::string line; std::getline(lines, line);) {
      const std::vector<double> counts = numbersOf(line);
      if (counts.size() != 5 || counts[1] <= 0) return false;
      std::printf(
          "real spectra against the demo's stan.rec, %s: %.0f of %.0f warned; "
          "temperature class right %.1f %%, within one class %.1f %%\n",
          counts[0] != 0 ? "prepare=True" : "as read", counts[2], counts[1],
          100 * counts[3] / counts[1], 100 * counts[4] / counts[1]);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // "threads" measures only the speed-up of korva.classify on threads, beside its limits.
  const bool threadsOnly = argc > 1 && std::string(argv[1]) == "threads";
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
  if (ok && threadsOnly) {
    ok = printThreadFigures(surveyArrays(dir, kThreadInputs), where);
  } else if (ok) {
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
