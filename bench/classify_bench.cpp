// One classification run against a generated library of 1000 standards of 2001 points each
// (files on disk, the report written), against two references timed in the same run: a bare
// std::from_chars parse of the same files (the floor: the run is bound by reading), and numpy
// doing the same steps with numpy.loadtxt (classify_peer.py). Prints the time per standard and
// the ratios, each the median of interleaved pairs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/paired_ratio.h"
#include "classify/classification_run.h"

namespace fs = std::filesystem;

namespace {

constexpr int kStandards = 1000;
constexpr int kPoints = 2001;  // 3600 to 4800 angstrom every 0.6

// A spectrum with absorption lines whose depths and positions vary with `seed`, in the format
// the program writes. Deterministic: a fixed linear congruential sequence.
std::string spectrumText(unsigned seed) {
  unsigned state = 2654435761u * (seed + 1u);
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / (1u << 24);
  };
  double centres[12];
  double depths[12];
  for (int i = 0; i < 12; ++i) {
    centres[i] = 3800.0 + 810.0 * next();
    depths[i] = 0.6 * next();
  }
  std::string text = "# generated standard\n";
  char line[48];
  for (int i = 0; i < kPoints; ++i) {
    const double w = 3600.0 + 0.6 * i;
    double flux = 0.8 + 0.2 * (w - 3600.0) / 1200.0 + 0.01 * (next() - 0.5);
    for (int l = 0; l < 12; ++l) flux -= depths[l] * std::exp(-std::pow((w - centres[l]) / 4.0, 2));
    std::snprintf(line, sizeof line, "%8.2f %f\n", w, flux);
    text += line;
  }
  return text;
}

// The library, made once in a private temporary directory and removed at exit.
struct Library {
  fs::path dir;
  std::vector<std::string> paths;
  std::string program;

  Library() {
    std::string pattern = (fs::temp_directory_path() / "korva-classify-bench-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    fs::create_directory(dir / "standards");
    std::string list;
    for (int i = 0; i < kStandards; ++i) {
      const std::string name = "std" + std::to_string(i) + ".rec";
      paths.push_back((dir / "standards" / name).string());
      std::ofstream(paths.back(), std::ios::binary) << spectrumText(static_cast<unsigned>(i));
      list += name + "\n";
    }
    std::ofstream(dir / "stan.rec", std::ios::binary) << list;
    program = (dir / "program.rec").string();
    std::ofstream(program, std::ios::binary) << spectrumText(4242u);
  }
  ~Library() { fs::remove_all(dir); }
};

const Library& library() {
  static const Library made;
  return made;
}

// One "Auto" run of the program spectrum against the library; returns the standards compared.
std::size_t classifyOnce() {
  const Library& lib = library();
  const AutoRun run =
      runAutoClassification(lib.program, lib.dir.string(), (lib.dir / "standards").string());
  benchmark::DoNotOptimize(run.bestPath.data());
  return run.classification.entries.size();
}

// Two from_chars per line after a whole-file read, into the same kind of arrays: the floor.
// Returns the points of the last file.
int parseAllWithFromChars(ComparisonSpectrum& spectrum, std::vector<char>& buffer) {
  int count = 0;
  for (const std::string& path : library().paths) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    const std::size_t size = std::fread(buffer.data(), 1, buffer.size(), file);
    std::fclose(file);
    const char* p = buffer.data();
    const char* const end = p + size;
    count = 0;
    while (p < end) {
      const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', end - p));
      if (lineEnd == nullptr) lineEnd = end;
      while (p < lineEnd && *p == ' ') ++p;
      float w;
      float f;
      const auto first = std::from_chars(p, lineEnd, w);
      const char* q = first.ptr;
      while (q < lineEnd && *q == ' ') ++q;
      const auto second = std::from_chars(q, lineEnd, f);
      if (first.ec == std::errc() && second.ec == std::errc() && count < kMaxComparisonPoints) {
        spectrum.wavelength[count] = w;
        spectrum.flux[count] = f;
        ++count;
      }
      p = lineEnd + 1;
    }
    benchmark::DoNotOptimize(spectrum.flux[count - 1]);
  }
  return count;
}

void BM_autoClassification(benchmark::State& state) {
  std::size_t compared = 0;
  for (auto _ : state) compared = classifyOnce();
  if (compared != kStandards) state.SkipWithError("not every standard was compared");
}

void BM_fromCharsFiles(benchmark::State& state) {
  auto spectrum = std::make_unique<ComparisonSpectrum>();
  std::vector<char> buffer(1 << 20);
  int count = 0;
  for (auto _ : state) count = parseAllWithFromChars(*spectrum, buffer);
  if (count != kPoints) state.SkipWithError("wrong number of points");
}

BENCHMARK(BM_autoClassification)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fromCharsFiles)->Unit(benchmark::kMillisecond);

// Runs the numpy peer once on the same library: the seconds it took for the classification by
// its own clock (its start-up left out), or a negative value.
double runPeerOnce() {
  const char* source = std::getenv("KORVA_SOURCE_DIR");
  const fs::path script = fs::path(source ? source : ".") / "bench" / "classify_peer.py";
  if (!fs::exists(script)) return -1.0;
  const Library& lib = library();
  const std::string command =
      "python3 '" + script.string() + "' '" + lib.program + "' '" + lib.dir.string() + "' 1";
  std::fflush(stdout);
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1.0;
  double perStandardMs = -1.0;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::sscanf(line, "numpy peer: %lf ms per standard", &perStandardMs);
  }
  pclose(pipe);
  return perStandardMs > 0 ? perStandardMs * kStandards / 1000.0 : -1.0;
}

// One line of the summary: a time in milliseconds, whole and per standard.
void printTime(const char* what, double seconds) {
  std::printf("  %-27s %8.1f ms  %.4f ms per standard\n", what, 1e3 * seconds,
              1e3 * seconds / kStandards);
}

}  // namespace

int main(int argc, char** argv) {
  library();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto spectrum = std::make_unique<ComparisonSpectrum>();
  std::vector<char> buffer(1 << 20);
  const PairedTimes parse =
      timePairs([] { classifyOnce(); }, [&] { parseAllWithFromChars(*spectrum, buffer); }, 11);
  std::printf("\nClassification of one program spectrum against %d standards of %d points:\n",
              kStandards, kPoints);
  printTime("whole run (report written)", parse.medianSecondsA);
  printTime("bare from_chars parse", parse.medianSecondsB);
  std::printf(
      "run takes %.2f times the bare parse (goal: at most 1.3; median of %d interleaved "
      "pairs)\n",
      parse.medianRatio, parse.pairs);
  if (runPeerOnce() < 0) {
    std::printf(
        "numpy peer: no figure (classify_peer.py or python3-numpy missing; set "
        "KORVA_SOURCE_DIR to the source tree)\n");
    return 0;
  }
  const PairedTimes peer = measurePairs(
      runPeerOnce, [] { return paired_detail::secondsOf([] { classifyOnce(); }); }, 3);
  printTime("numpy peer", peer.medianSecondsA);
  std::printf(
      "run is %.1f times faster than numpy (goal: at least 4; median of %d interleaved "
      "pairs)\n",
      peer.medianRatio, peer.pairs);
  return 0;
}
