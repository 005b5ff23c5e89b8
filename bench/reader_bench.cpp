// How fast a full spectrum file of 16000 lines is read into a slot, in the two notations found
// in practice ("%8.2f %f" as the program writes, and "%.2f %.6g" with fluxes in exponent notation,
// as a third of the realdata files), against two plain loops over the same file: fgets with
// sscanf("%f %f"), and a whole-file read with std::from_chars. Every ratio is the median of
// interleaved pairs. Prints the time per file, the throughput and the ratios.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/paired_ratio.h"
#include "workspace/spectrum_file.h"
#include "workspace/spectrum_text.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLines = 16000;

// The two test files, made once in a private temporary directory and removed at exit.
struct SpectrumFixture {
  fs::path dir;
  fs::path path;  // "%8.2f %f"
  std::string bytes;
  fs::path exponentPath;  // "%.2f %.6g", fluxes of about 1e-14
  std::string exponentBytes;

  SpectrumFixture() {
    std::string pattern = (fs::temp_directory_path() / "korva-reader-bench-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    path = dir / "spectrum.out";
    exponentPath = dir / "exponent.txt";
    char line[64];
    for (int i = 0; i < kLines; ++i) {
      const double wavelength = 3800.0 + i * 0.05;
      const double flux = 1.0 + 0.3 * std::sin(i * 0.01) - 0.2 * std::exp(-(i % 900) / 40.0);
      std::snprintf(line, sizeof line, "%8.2f %f\n", wavelength, flux);
      bytes += line;
      std::snprintf(line, sizeof line, "%.2f %.6g\n", wavelength, flux * 3.1e-14);
      exponentBytes += line;
    }
    writeFile(path, bytes);
    writeFile(exponentPath, exponentBytes);
  }
  ~SpectrumFixture() { fs::remove_all(dir); }

  static void writeFile(const fs::path& to, const std::string& text) {
    std::FILE* file = std::fopen(to.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
};

const SpectrumFixture& fixture() {
  static const SpectrumFixture made;
  return made;
}

// One of the two files: where it is and what it holds.
struct Notation {
  const char* name;          // its format, as printed
  const fs::path& path;      // the file
  const std::string& bytes;  // its text
};

Notation notation(int index) {
  const SpectrumFixture& f = fixture();
  return index == 0 ? Notation{"\"%8.2f %f\"", f.path, f.bytes}
                    : Notation{"\"%.2f %.6g\"", f.exponentPath, f.exponentBytes};
}

// The program's reader into slot 0; returns the samples read.
int readWithProgram(Workspace& ws, const Notation& n) {
  readSpectrumFile(ws, 0, n.path.c_str(), nullptr);
  benchmark::DoNotOptimize(ws.slots[0].sourcePoints[kLines - 1]);
  return ws.slots[0].pointCount;
}

int readWithFgetsSscanf(const Notation& n, std::vector<SpectrumPoint>& samples) {
  int count = 0;
  std::FILE* file = std::fopen(n.path.c_str(), "r");
  char line[256];
  while (std::fgets(line, sizeof line, file) != nullptr && count < kMaxPoints) {
    if (line[0] == '#' || line[0] == 'c' || line[0] == 'C') continue;
    SpectrumPoint& p = samples[static_cast<std::size_t>(count)];
    if (std::sscanf(line, "%f %f", &p.wavelength, &p.flux) == 2) ++count;
  }
  std::fclose(file);
  benchmark::DoNotOptimize(samples.data());
  return count;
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

int readWithFromChars(const Notation& n, std::vector<char>& buffer,
                      std::vector<SpectrumPoint>& samples) {
  std::FILE* file = std::fopen(n.path.c_str(), "r");
  const std::size_t size = std::fread(buffer.data(), 1, buffer.size(), file);
  std::fclose(file);
  const int count = fromCharsSamples(buffer.data(), buffer.data() + size, samples.data());
  benchmark::DoNotOptimize(samples.data());
  return count;
}

int parseInMemory(const Notation& n, std::vector<SpectrumPoint>& samples) {
  bool overflowed = false;
  const int count =
      parseSpectrumText(n.bytes.data(), n.bytes.size(), samples.data(), kMaxPoints, overflowed);
  benchmark::DoNotOptimize(samples.data());
  return count;
}

int fromCharsInMemory(const Notation& n, std::vector<SpectrumPoint>& samples) {
  const int count =
      fromCharsSamples(n.bytes.data(), n.bytes.data() + n.bytes.size(), samples.data());
  benchmark::DoNotOptimize(samples.data());
  return count;
}

void countBytes(benchmark::State& state, const Notation& n, int samples) {
  if (samples != kLines) state.SkipWithError("wrong number of samples");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(n.bytes.size()));
}

// The Google Benchmark tables, one row per reader and notation (argument 0 or 1).
void BM_readSpectrumFile(benchmark::State& state) {
  const Notation n = notation(static_cast<int>(state.range(0)));
  auto ws = std::make_unique<Workspace>();
  resetWorkspace(*ws);
  int count = 0;
  for (auto _ : state) count = readWithProgram(*ws, n);
  countBytes(state, n, count);
}

void BM_fgetsSscanf(benchmark::State& state) {
  const Notation n = notation(static_cast<int>(state.range(0)));
  std::vector<SpectrumPoint> samples(kMaxPoints);
  int count = 0;
  for (auto _ : state) count = readWithFgetsSscanf(n, samples);
  countBytes(state, n, count);
}

void BM_fromChars(benchmark::State& state) {
  const Notation n = notation(static_cast<int>(state.range(0)));
  std::vector<SpectrumPoint> samples(kMaxPoints);
  std::vector<char> buffer(n.bytes.size() + 1);
  int count = 0;
  for (auto _ : state) count = readWithFromChars(n, buffer, samples);
  countBytes(state, n, count);
}

void BM_parseSpectrumText_inMemory(benchmark::State& state) {
  const Notation n = notation(static_cast<int>(state.range(0)));
  std::vector<SpectrumPoint> samples(kMaxPoints);
  int count = 0;
  for (auto _ : state) count = parseInMemory(n, samples);
  countBytes(state, n, count);
}

void BM_fromChars_inMemory(benchmark::State& state) {
  const Notation n = notation(static_cast<int>(state.range(0)));
  std::vector<SpectrumPoint> samples(kMaxPoints);
  int count = 0;
  for (auto _ : state) count = fromCharsInMemory(n, samples);
  countBytes(state, n, count);
}

BENCHMARK(BM_readSpectrumFile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_fgetsSscanf)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_fromChars)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_parseSpectrumText_inMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_fromChars_inMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Each side of a pair reads the file this many times, so that one side takes milliseconds.
constexpr int kReadsPerSide = 20;
constexpr int kPairs = 31;

// Times `read` and `reference` as interleaved pairs and prints the ratio against the goal.
void printRatio(const char* what, const std::function<void()>& read,
                const std::function<void()>& reference, const char* goal) {
  auto repeated = [](const std::function<void()>& once) {
    return [&once] {
      for (int i = 0; i < kReadsPerSide; ++i) once();
    };
  };
  const PairedTimes t = timePairs(repeated(read), repeated(reference), kPairs);
  std::printf("  %s %.2f (%.1f us against %.1f us per file; %s; median of %d interleaved pairs)\n",
              what, t.medianRatio, 1e6 * t.medianSecondsA / kReadsPerSide,
              1e6 * t.medianSecondsB / kReadsPerSide, goal, t.pairs);
}

// The summary of the figures the code is judged by.
void printSummary() {
  auto ws = std::make_unique<Workspace>();
  resetWorkspace(*ws);
  std::vector<SpectrumPoint> samples(kMaxPoints);
  std::vector<char> buffer(std::max(fixture().bytes.size(), fixture().exponentBytes.size()) + 1);
  for (int index = 0; index < 2; ++index) {
    const Notation n = notation(index);
    std::printf("\nSpectrum file in %s: %d lines, %.3f MB\n", n.name, kLines,
                static_cast<double>(n.bytes.size()) / 1e6);
    auto program = [&] { readWithProgram(*ws, n); };
    printRatio(
        "fgets+sscanf / readSpectrumFile:", [&] { readWithFgetsSscanf(n, samples); }, program,
        "goal: at least 3");
    printRatio(
        "readSpectrumFile / from_chars loop:", program,
        [&] { readWithFromChars(n, buffer, samples); },
        index == 0 ? "goal: at most 1.5" : "goal: at most 1.2");
    printRatio(
        "in memory, parseSpectrumText / from_chars loop:", [&] { parseInMemory(n, samples); },
        [&] { fromCharsInMemory(n, samples); }, "no goal");
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printSummary();
  return 0;
}
