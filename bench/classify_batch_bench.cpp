// The batch classification at survey scale: 1000 generated program spectra against 1000
// generated standards of about 2000 points each. korva-classify on one thread and on all,
// beside the same work as separate "Auto" runs (each reading every standard again, timed on a
// sample and scaled) and the numpy peer, all in the same run on the same files.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "classify/classification_run.h"

namespace fs = std::filesystem;

namespace {

constexpr int kStandards = 1000;
constexpr int kInputs = 1000;
constexpr int kSeparateRunSample = 20;  // separate Auto runs timed; the figure is per input

// A spectrum of about 2000 points over 3790 .. 4620 angstrom, its lines placed by `seed`.
std::string generatedSpectrum(int seed, double shift) {
  std::string text;
  char line[64];
  const double step = 830.0 / 2000.0;
  for (int i = 0; i <= 2000; ++i) {
    const double w = 3790.0 + i * step;
    double flux = 1.0 - 0.0003 * (w - 3790.0);
    for (int j = 0; j < 8; ++j) {
      const double centre = 3830.0 + 100.0 * j + 20.0 * std::sin(seed * 0.37 + j * 1.7) + shift;
      const double depth = 0.15 + 0.12 * std::cos(seed * 0.23 + j);
      flux *= 1.0 - depth * std::exp(-0.5 * std::pow((w - centre) / 2.5, 2));
    }
    flux += 0.004 * std::sin(i * 12.9898 + seed * 78.233);
    std::snprintf(line, sizeof line, "%8.2f %f\n", w, flux);
    text += line;
  }
  return text;
}

struct Survey {
  fs::path dir;
  Survey() {
    std::string pattern = (fs::temp_directory_path() / "korva-batch-bench-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    fs::create_directories(dir / "standards");
    fs::create_directories(dir / "spectra");
    std::ofstream list(dir / "stan.rec");
    for (int i = 0; i < kStandards; ++i) {
      const std::string name = "std" + std::to_string(i) + ".rec";
      std::ofstream(dir / "standards" / name) << generatedSpectrum(i, 0.0);
      list << name << '\n';
    }
    std::ofstream inputs(dir / "inputs.txt");
    for (int i = 0; i < kInputs; ++i) {
      const fs::path path = dir / "spectra" / ("star" + std::to_string(i) + ".rec");
      std::ofstream(path) << generatedSpectrum(i * 7 % kStandards, 0.5 * (i % 9) - 2.0);
      inputs << path.string() << '\n';
    }
  }
  ~Survey() { fs::remove_all(dir); }
};

const Survey& survey() {
  static const Survey made;
  return made;
}

double oneThreadRate = 0;
double allThreadsRate = 0;
double separateRate = 0;
double numpyRate = 0;

int shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double runBatch(benchmark::State& state, int jobs) {
  const fs::path& dir = survey().dir;
  const std::string command = "cd '" + dir.string() + "' && '" KORVA_CLASSIFY_BINARY "' --jobs " +
                              std::to_string(jobs) +
                              " --from-list inputs.txt --standards-dir standards --out reports"
                              " --summary summary.tsv";
  double rate = 0;
  for (auto _ : state) {
    fs::remove_all(dir / "reports");
    const auto start = std::chrono::steady_clock::now();
    if (shell(command) != 0) state.SkipWithError("korva-classify failed");
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    rate = kInputs / took.count();
  }
  state.counters["inputs_per_s"] = rate;
  return rate;
}

void BM_BatchOneThread(benchmark::State& state) {
  oneThreadRate = runBatch(state, 1);
}

void BM_BatchAllThreads(benchmark::State& state) {
  allThreadsRate = runBatch(state, static_cast<int>(std::thread::hardware_concurrency()));
}

// What the window does for each input: one run that reads and resamples every standard.
void BM_SeparateAutoRuns(benchmark::State& state) {
  const fs::path& dir = survey().dir;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSeparateRunSample; ++i) {
      const std::string input = (dir / "spectra" / ("star" + std::to_string(i) + ".rec")).string();
      const AutoRun run = runAutoClassification(input, dir.string(), (dir / "standards").string());
      if (run.failure != RunFailure::None) state.SkipWithError("Auto run failed");
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    separateRate = kSeparateRunSample / took.count();
  }
  state.counters["inputs_per_s"] = separateRate;
}

// The numpy peer classifies one input against the same library (each standard read again, like a
// separate run); its figure is per standard, so one input takes that times the standards.
void runNumpyPeer() {
  const char* source = std::getenv("KORVA_SOURCE_DIR");
  const fs::path script = fs::path(source ? source : ".") / "bench" / "classify_peer.py";
  const fs::path& dir = survey().dir;
  const std::string command = "python3 '" + script.string() + "' '" +
                              (dir / "spectra" / "star0.rec").string() + "' '" + dir.string() + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return;
  char line[512];
  double perStandardMs = -1;
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::sscanf(line, "numpy peer: %lf ms per standard", &perStandardMs);
  }
  pclose(pipe);
  if (perStandardMs > 0) numpyRate = 1000.0 / (perStandardMs * kStandards);
}

BENCHMARK(BM_BatchOneThread)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BatchAllThreads)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SeparateAutoRuns)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  runNumpyPeer();
  const unsigned cores = std::thread::hardware_concurrency();
  std::printf("\n%d inputs x %d standards of 2001 points\n", kInputs, kStandards);
  std::printf("korva-classify, 1 thread:    %8.1f inputs/s (goal: at least 50)\n", oneThreadRate);
  std::printf("korva-classify, %2u threads:  %8.1f inputs/s (%.1f x one thread; goal %.1f)\n",
              cores, allThreadsRate, allThreadsRate / oneThreadRate, 0.7 * cores);
  std::printf("separate Auto runs:          %8.1f inputs/s (%d timed; 1000 would take %.0f s)\n",
              separateRate, kSeparateRunSample, kInputs / separateRate);
  if (numpyRate > 0) {
    std::printf("numpy peer (one input at a time): %8.3f inputs/s\n", numpyRate);
  } else {
    std::printf("numpy peer: no figure (python3-numpy missing, or KORVA_SOURCE_DIR unset)\n");
  }
  std::printf("batch on 1 thread / separate runs: %.1f x (goal: at least 10)\n",
              oneThreadRate / separateRate);
  if (numpyRate > 0) {
    std::printf("batch on 1 thread / numpy peer:    %.0f x\n", oneThreadRate / numpyRate);
  }
  return 0;
}
