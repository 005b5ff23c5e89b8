// The typing of korva-type: spectra typed per second on one thread with the shipped library, the
// scaling with threads, the same method in vectorised numpy (typing_peer.py) and a plain numpy
// chi-square nearest neighbour (typing_chisquare_peer.py) timed in the same run as interleaved
// pairs, and the speed-up of 4000 inputs on all threads beside the machine's own limit measured
// in the same run. The inputs are stars of the library itself, put back on a linear 1 A grid
// with a sloping continuum and a shift, as raw archive spectra come.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runs/worker_pool.h"
#include "bench/machine_limit.h"
#include "bench/paired_ratio.h"
#include "typing/log_grid.h"
#include "typing/reference_library.h"
#include "typing/typing_engine.h"

namespace fs = std::filesystem;

namespace {

constexpr int kInputs = 64;
constexpr int kSurveyInputs = 4000;  // the inputs of the all-threads figure
constexpr int kSurveyPairs = 3;

// Every flux row has the length of the one shared wavelength array; typeAll and the peer's input
// file both rely on that.
struct Inputs {
  std::vector<float> wavelength;          // 3700 to 4700 A every 1 A
  std::vector<std::vector<float>> flux;   // one per input
};

// `count` inputs, the stars and shifts of the first kInputs over again.
Inputs makeInputs(const ReferenceLibrary& library, int count) {
  Inputs in;
  for (double w = 3700.0; w <= 4700.0; w += 1.0) in.wavelength.push_back(static_cast<float>(w));
  for (int k = 0; k < count; ++k) {
    std::size_t star = (k % kInputs * 97) % library.stars.size();
    const float* values = library.spectra.data() + star * kTypingPixels;
    double rv = -200.0 + 7.0 * (k % kInputs);
    std::vector<float> flux;
    for (float w : in.wavelength) {
      double rest = w / (1.0 + rv / kSpeedOfLightKms);
      double at = std::log(rest / kTypingStartAngstrom) / kTypingLnStep;
      int i = std::clamp(static_cast<int>(at), 0, kTypingPixels - 2);
      double t = std::clamp(at - i, 0.0, 1.0);
      double v = values[i] + t * (values[i + 1] - values[i]);
      flux.push_back(static_cast<float>(1.2e4 * std::pow(w / 4200.0, -2.5) * v));
    }
    in.flux.push_back(flux);
  }
  return in;
}

void typeAll(const Inputs& in, const ReferenceLibrary& library, int threads) {
  runOnPool(in.flux.size(), threads, [&](std::size_t k) {
    TypingResult r = typeSpectrum(in.wavelength.data(), in.flux[k].data(),
                                  static_cast<int>(in.wavelength.size()), library);
    if (!r.typed()) std::abort();
  });
}

// The numpy peer as a process of its own that types every input on each "go".
struct Peer {
  pid_t pid = -1;
  std::FILE* to = nullptr;
  std::FILE* from = nullptr;

  // Returns only after the script's ready line, which keeps its start-up out of the timed runs.
  bool start(const std::string& script, const std::string& library, const std::string& inputs) {
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0) return false;
    pid = fork();
    if (pid == 0) {
      dup2(down[0], 0);
      dup2(up[1], 1);
      // If the child kept this write end, it would never see end of file on its own stdin.
      close(down[1]);
      close(up[0]);
      // One thread, as the engine's side: numpy's BLAS would otherwise take every core.
      for (const char* name : {"OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS"})
        setenv(name, "1", 1);
      execlp("python3", "python3", script.c_str(), library.c_str(), inputs.c_str(), nullptr);
      // Reached only when exec fails; the parent then reads end of file and start returns false.
      _exit(127);
    }
    close(down[0]);
    close(up[1]);
    to = fdopen(down[1], "w");
    from = fdopen(up[0], "r");
    char line[64];
    return std::fgets(line, sizeof line, from) != nullptr && std::string(line) == "ready\n";
  }
  void run() {
    char line[64];
    std::fputs("go\n", to);
    // The stream to a pipe is buffered; without the flush both processes would wait for each
    // other.
    std::fflush(to);
    if (std::fgets(line, sizeof line, from) == nullptr) std::abort();
  }
  // Closing the pipes comes before waitpid, so that a child blocked on reading gets end of file.
  ~Peer() {
    if (to != nullptr) std::fclose(to);
    if (from != nullptr) std::fclose(from);
    if (pid > 0) waitpid(pid, nullptr, 0);
  }
};

// Milliseconds that reading the library at `path` takes as a run starts (its file read, checked
// and decoded, its levels made): the median of `repeats` reads.
double loadMilliseconds(const std::string& path, int repeats) {
  std::vector<double> times;
  for (int repeat = 0; repeat < repeats; ++repeat) {
    ReferenceLibrary library;
    std::string error;
    auto start = std::chrono::steady_clock::now();
    if (!readReferenceLibrary(path, library, error)) std::abort();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  return paired_detail::median(times);
}

// The load of the shipped library, and of libraries of 703, 1406, 2812 and 5624 stars (the
// shipped stars over again) to show that reading grows in proportion to the size.
void benchLoad(const std::string& shippedPath, const ReferenceLibrary& shipped) {
  std::printf("load of the shipped library (%zu stars): %.1f ms (median of 21; target 15)\n",
              shipped.stars.size(), loadMilliseconds(shippedPath, 21));
  const fs::path folder = fs::temp_directory_path() / ("korva-load-bench-" +
                                                        std::to_string(getpid()));
  fs::create_directories(folder);
  for (std::size_t stars : {703u, 1406u, 2812u, 5624u}) {
    ReferenceLibrary library;
    library.fwhmAngstrom = shipped.fwhmAngstrom;
    library.sampleWeights = shipped.sampleWeights;
    for (std::size_t s = 0; s < stars; ++s) {
      const std::size_t from = s % shipped.stars.size();
      library.stars.push_back(shipped.stars[from]);
      library.spectra.insert(library.spectra.end(),
                             shipped.spectra.begin() + from * kTypingPixels,
                             shipped.spectra.begin() + (from + 1) * kTypingPixels);
    }
    const std::string path = (folder / ("library-" + std::to_string(stars))).string();
    std::string error;
    if (!writeReferenceLibrary(library, path, error)) std::abort();
    const double ms = loadMilliseconds(path, 7);
    std::printf("load of %zu stars: %.1f ms, %.2f ms per 100 stars\n", stars, ms,
                100.0 * ms / stars);
  }
  fs::remove_all(folder);
}

}  // namespace

int main() {
  const char* source = std::getenv("KORVA_SOURCE_DIR");
  const fs::path root = source != nullptr ? source : ".";
  const std::string libraryPath = (root / "data/reference/miles.korvaref").string();
  ReferenceLibrary library;
  std::string error;
  if (!readReferenceLibrary(libraryPath, library, error)) {
    std::printf("typing bench: %s\n", error.c_str());
    return 1;
  }
  benchLoad(libraryPath, library);
  Inputs inputs = makeInputs(library, kInputs);

  std::printf("%d raw spectra against the shipped library of %zu stars\n", kInputs,
              library.stars.size());
  double oneThread = 0.0;
  for (int threads : {1, 2, 4, 8}) {
    if (threads > coreCount()) break;
    std::vector<double> times;
    for (int repeat = 0; repeat < 5; ++repeat) {
      auto start = std::chrono::steady_clock::now();
      typeAll(inputs, library, threads);
      times.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    double median = paired_detail::median(times);
    if (threads == 1) oneThread = median;
    std::printf("%d thread(s): %.0f spectra/s (%.0f per thread), speed-up %.2f\n", threads,
                kInputs / median, kInputs / median / threads, oneThread / median);
  }

  const fs::path inputsFile = fs::temp_directory_path() / ("korva-typing-bench-" +
                                                            std::to_string(getpid()) + ".bin");
  {
    std::ofstream out(inputsFile, std::ios::binary);
    std::int32_t header[2] = {kInputs, static_cast<std::int32_t>(inputs.wavelength.size())};
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.write(reinterpret_cast<const char*>(inputs.wavelength.data()),
              static_cast<std::streamsize>(inputs.wavelength.size() * sizeof(float)));
    for (const auto& flux : inputs.flux)
      out.write(reinterpret_cast<const char*>(flux.data()),
                static_cast<std::streamsize>(flux.size() * sizeof(float)));
  }
  {
    Peer peer;
    if (!peer.start((root / "bench/typing_peer.py").string(), libraryPath, inputsFile.string())) {
      std::printf("numpy peer: did not start (python3 with numpy, KORVA_SOURCE_DIR)\n");
    } else {
      PairedTimes t = timePairs([&] { peer.run(); }, [&] { typeAll(inputs, library, 1); }, 5);
      printPairs("numpy", "engine (1 thread)", t);
      std::printf("numpy peer: %.1f spectra/s; the engine is %.1fx faster on one thread\n",
                  kInputs / t.medianSecondsA, t.medianRatio);
    }
  }
  {
    Peer peer;
    if (!peer.start((root / "bench/typing_chisquare_peer.py").string(), libraryPath,
                    inputsFile.string())) {
      std::printf("numpy chi-square peer: did not start (python3 with numpy, KORVA_SOURCE_DIR)\n");
    } else {
      PairedTimes t = timePairs([&] { peer.run(); }, [&] { typeAll(inputs, library, 1); }, 7);
      printPairs("chi-square", "engine (1 thread)", t);
      std::printf(
          "engine, 1 thread: %.0f spectra/s (target 2000); numpy chi-square peer: %.0f "
          "spectra/s; peer time / engine time %.2f (target at least 1)\n",
          kInputs / t.medianSecondsB, kInputs / t.medianSecondsA, t.medianRatio);
    }
  }
  fs::remove(inputsFile);

  // All threads on a survey's worth of inputs, beside the arithmetic loop's speed-up: both are
  // read in the same run, so a machine busy with other work lowers both.
  const Inputs survey = makeInputs(library, kSurveyInputs);
  const int cores = coreCount();
  const PairedTimes all = timePairs([&] { typeAll(survey, library, 1); },
                                    [&] { typeAll(survey, library, cores); }, kSurveyPairs);
  const PairedTimes limit = arithmeticLimit(cores, kSurveyPairs);
  std::printf("%d inputs: 1 thread %.0f spectra/s, %d threads %.0f spectra/s, speed-up %.2f; "
              "arithmetic loop speed-up %.2f; ratio %.2f (target at least 0.7)\n",
              kSurveyInputs, kSurveyInputs / all.medianSecondsA, cores,
              kSurveyInputs / all.medianSecondsB, all.medianRatio, limit.medianRatio,
              all.medianRatio / limit.medianRatio);
  return 0;
}
