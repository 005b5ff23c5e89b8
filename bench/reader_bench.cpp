// How fast a full spectrum file (16000 "%8.2f %f" lines, as the program writes them) is read
// into a slot, against two plain loops over the same file: fgets with sscanf("%f %f"), and a
// whole-file read with std::from_chars. Prints the time per file, the throughput and the ratios.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/median_times.h"
#include "workspace/spectrum_file.h"
#include "workspace/spectrum_text.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLines = 16000;

// The test file, made once in a private temporary directory and removed at exit.
struct SpectrumFixture {
  fs::path dir;
  fs::path path;
  std::string bytes;

  SpectrumFixture() {
    std::string pattern = (fs::temp_directory_path() / "korva-reader-bench-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    path = dir / "spectrum.out";
    char line[64];
    for (int i = 0; i < kLines; ++i) {
      const double wavelength = 3800.0 + i * 0.05;
      const double flux = 1.0 + 0.3 * std::sin(i * 0.01) - 0.2 * std::exp(-(i % 900) / 40.0);
      std::snprintf(line, sizeof line, "%8.2f %f\n", wavelength, flux);
      bytes += line;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  ~SpectrumFixture() { fs::remove_all(dir); }
};

const SpectrumFixture& fixture() {
  static const SpectrumFixture made;
  return made;
}

void countBytes(benchmark::State& state, int samples) {
  if (samples != kLines) state.SkipWithError("wrong number of samples");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(fixture().bytes.size()));
}

void BM_readSpectrumFile(benchmark::State& state) {
  auto ws = std::make_unique<Workspace>();
  resetWorkspace(*ws);
  for (auto _ : state) {
    readSpectrumFile(*ws, 0, fixture().path.c_str(), nullptr);
    benchmark::DoNotOptimize(ws->slots[0].sourcePoints[kLines - 1]);
  }
  countBytes(state, ws->slots[0].pointCount);
}

void BM_fgetsSscanf(benchmark::State& state) {
  std::vector<SpectrumPoint> samples(kMaxPoints);
  int count = 0;
  for (auto _ : state) {
    count = 0;
    std::FILE* file = std::fopen(fixture().path.c_str(), "r");
    char line[256];
    while (std::fgets(line, sizeof line, file) != nullptr && count < kMaxPoints) {
      if (line[0] == '#' || line[0] == 'c' || line[0] == 'C') continue;
      SpectrumPoint& p = samples[static_cast<std::size_t>(count)];
      if (std::sscanf(line, "%f %f", &p.wavelength, &p.flux) == 2) ++count;
    }
    std::fclose(file);
    benchmark::DoNotOptimize(samples.data());
  }
  countBytes(state, count);
}

// Two from_chars per line after a whole-file read: the floor for parsing these bytes.
int fromCharsSamples(const char* p, const char* end, SpectrumPoint* samples) {
  int count = 0;
  while (p < end) {
    const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', end - p));
    if (lineEnd == nullptr) lineEnd = end;
    while (p < lineEnd && *p == ' ') ++p;
    SpectrumPoint point;
    auto first = std::from_chars(p, lineEnd, point.wavelength);
    const char* q = first.ptr;
    while (q < lineEnd && *q == ' ') ++q;
    auto second = std::from_chars(q, lineEnd, point.flux);
    if (first.ec == std::errc() && second.ec == std::errc()) samples[count++] = point;
    p = lineEnd + 1;
  }
  return count;
}

void BM_fromChars(benchmark::State& state) {
  std::vector<SpectrumPoint> samples(kMaxPoints);
  std::vector<char> buffer(fixture().bytes.size() + 1);
  int count = 0;
  for (auto _ : state) {
    std::FILE* file = std::fopen(fixture().path.c_str(), "r");
    const std::size_t size = std::fread(buffer.data(), 1, buffer.size(), file);
    std::fclose(file);
    count = fromCharsSamples(buffer.data(), buffer.data() + size, samples.data());
    benchmark::DoNotOptimize(samples.data());
  }
  countBytes(state, count);
}

// The same two without the file: parsing alone.
void BM_parseSpectrumText_inMemory(benchmark::State& state) {
  std::vector<SpectrumPoint> samples(kMaxPoints);
  const std::string& bytes = fixture().bytes;
  int count = 0;
  for (auto _ : state) {
    bool overflowed = false;
    count = parseSpectrumText(bytes.data(), bytes.size(), samples.data(), kMaxPoints, overflowed);
    benchmark::DoNotOptimize(samples.data());
  }
  countBytes(state, count);
}

void BM_fromChars_inMemory(benchmark::State& state) {
  std::vector<SpectrumPoint> samples(kMaxPoints);
  const std::string& bytes = fixture().bytes;
  int count = 0;
  for (auto _ : state) {
    count = fromCharsSamples(bytes.data(), bytes.data() + bytes.size(), samples.data());
    benchmark::DoNotOptimize(samples.data());
  }
  countBytes(state, count);
}

// Each figure is the median of five runs, so that a burst of load on a shared machine moves
// neither a time nor a ratio much.
constexpr int kRepetitions = 5;
BENCHMARK(BM_readSpectrumFile)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(BM_fgetsSscanf)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(BM_fromChars)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(BM_parseSpectrumText_inMemory)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(BM_fromChars_inMemory)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

// The summary of the figures the code is judged by, in microseconds.
void printSummary(std::map<std::string, double> times) {
  const double megabytes = static_cast<double>(fixture().bytes.size()) / 1e6;
  std::printf("\nSpectrum file: %d lines, %.3f MB\n", kLines, megabytes);
  for (const auto& [name, us] : times) {
    std::printf("  %-32s %9.1f us per file  %8.1f MB/s\n", name.c_str(), us,
                megabytes / (us * 1e-6));
  }
  const double reader = times["BM_readSpectrumFile"];
  if (reader > 0) {
    std::printf("readSpectrumFile is %.2f times faster than fgets+sscanf (goal: at least 3)\n",
                times["BM_fgetsSscanf"] / reader);
    std::printf("readSpectrumFile takes %.2f times the from_chars loop (goal: at most 1.5)\n",
                reader / times["BM_fromChars"]);
  }
  const double inMemory = times["BM_parseSpectrumText_inMemory"];
  if (inMemory > 0) {
    std::printf("in memory: parseSpectrumText takes %.2f times the from_chars loop\n",
                inMemory / times["BM_fromChars_inMemory"]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  MedianTimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  printSummary(reporter.times());
  return 0;
}
