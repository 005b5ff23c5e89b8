// The plot paint at full load: four slots of 16000 points at 1000 x 800, recorded by a real paint
// through the plot window procedure and rendered by the program's renderer; a readout repaint of
// the 95 x 45 corner; the renderer drawing every segment on its own as the reference; and
// matplotlib's Agg drawing the same four polylines as the peer, its draws interleaved with full
// paints of ours.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/paired_ratio.h"
#include "platform/display_list.h"
#include "platform/testing.h"
#include "platform/winapi.h"
#include "plot/plot_state.h"
#include "plot/plot_window.h"
#include "workspace/workspace.h"

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 800;
constexpr COLORREF kBackground = RGB(255, 255, 255);

HWND thePlot = nullptr;

// A noisy spectrum of 16000 points from 3800 to 4600 angstrom with absorption lines, slot s
// stacked 0.3 above slot s + 1. Deterministic: a fixed linear congruential sequence.
void fillSlot(int s) {
  SpectrumSlot& slot = theWorkspace.slots[s];
  unsigned state = 12345u + 977u * static_cast<unsigned>(s);
  for (int i = 0; i < kMaxPoints; ++i) {
    state = state * 1664525u + 1013904223u;
    const double noise = (static_cast<double>(state >> 8) / (1u << 24) - 0.5) * 0.04;
    const double wl = 3800.0 + 800.0 * i / (kMaxPoints - 1);
    double flux = 0.55 + 0.25 * (wl - 3800) / 800 + noise;
    for (double line : {3933.7, 3968.5, 4101.7, 4340.5, 4383.5}) {
      flux -= 0.3 * std::exp(-std::pow((wl - line) / 5.0, 2));
    }
    slot.plotPoints[i] = {static_cast<float>(wl),
                          static_cast<float>(flux + 0.3 * (kSlotCount - 1 - s))};
  }
  slot.pointCount = kMaxPoints;
  slot.loaded = 1;
}

LRESULT CALLBACK parentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

void setUp() {
  resetWorkspace(theWorkspace);
  for (int s = 0; s < kSlotCount; ++s) fillSlot(s);
  theWorkspace.loadedCount = kSlotCount;
  theWorkspace.view = {3800, 800, 0, 20};
  WNDCLASSA parent{};
  parent.lpfnWndProc = parentProc;
  parent.lpszClassName = "Paint Bench";
  RegisterClassA(&parent);
  WNDCLASSA plot{};
  plot.style = CS_HREDRAW | CS_VREDRAW;
  plot.lpfnWndProc = PlotProc;
  plot.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  plot.lpszClassName = "Plot Window";
  RegisterClassA(&plot);
  HWND main = CreateWindowExA(0, "Paint Bench", "KORVA", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                              kWidth + 40, kHeight + 40, nullptr, nullptr, nullptr, nullptr);
  thePlot = CreateWindowExA(0, "Plot Window", "", WS_CHILD | WS_VISIBLE, 0, 0, kWidth, kHeight,
                            main, nullptr, nullptr, nullptr);
  platform_testing::runUntilIdle();
}

const DisplayList& recordPaint() {
  SendMessageA(thePlot, WM_PAINT, 0, 0);
  return platform_testing::lastPaint(thePlot);
}

// Record the whole paint through PlotProc and render it: what the user waits for.
void BM_FullPaint(benchmark::State& state) {
  for (auto _ : state) {
    const DisplayList& list = recordPaint();
    benchmark::DoNotOptimize(platform_testing::renderPixels(list, kBackground).data());
  }
}

// The recording alone: the plot's own code and the platform's display list.
void BM_RecordOnly(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(recordPaint().commands.data());
}

// Rendering a recorded paint, merged as the renderer does it.
void BM_RenderMerged(benchmark::State& state) {
  const DisplayList list = recordPaint();
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform_testing::renderPixels(list, kBackground).data());
  }
}

// The reference: QPainter drawing each segment on its own.
void BM_RenderEverySegment(benchmark::State& state) {
  const DisplayList list = recordPaint();
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform_testing::renderPixels(list, kBackground, true).data());
  }
}

// A readout update: only the 95 x 45 corner is invalidated; the paint runs whole and the
// platform renders only the clip onto the window.
void BM_ReadoutRepaint(benchmark::State& state) {
  const RECT readout{kWidth - 95, 0, kWidth, 45};
  for (auto _ : state) {
    InvalidateRect(thePlot, &readout, TRUE);
    platform_testing::runUntilIdle();
  }
}

BENCHMARK(BM_FullPaint)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RecordOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RenderMerged)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RenderEverySegment)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReadoutRepaint)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Prints whether the merged rendering equals drawing every segment, pixel for pixel.
void comparePixels() {
  const DisplayList list = recordPaint();
  const std::vector<unsigned> merged = platform_testing::renderPixels(list, kBackground);
  const std::vector<unsigned> each = platform_testing::renderPixels(list, kBackground, true);
  size_t differing = merged.size() == each.size() ? 0 : std::max(merged.size(), each.size());
  for (size_t i = 0; i < std::min(merged.size(), each.size()); ++i)
    differing += merged[i] != each[i];
  std::printf(
      "paint: %zu commands; merged rendering vs every segment: %s (%zu of %zu pixels "
      "differ)\n",
      list.commands.size(), differing == 0 ? "pixel-identical" : "DIFFERENT", differing,
      each.size());
}

// Prints whether a readout invalidation really ran a paint each time (the figure means nothing
// otherwise).
void checkReadoutPaints() {
  const RECT readout{kWidth - 95, 0, kWidth, 45};
  const int before = platform_testing::paintCount(thePlot);
  for (int i = 0; i < 10; ++i) {
    InvalidateRect(thePlot, &readout, TRUE);
    platform_testing::runUntilIdle();
  }
  std::printf("readout repaint: %d paints for 10 invalidations of the 95 x 45 corner\n",
              platform_testing::paintCount(thePlot) - before);
}

// The peer kept running in --serve mode: one draw for each request.
class ServedPeer {
 public:
  // Starts the peer on `points`; ready() tells whether it came up.
  ServedPeer(const std::filesystem::path& script, const std::filesystem::path& points) {
    int toPeer[2];
    int fromPeer[2];
    if (pipe(toPeer) != 0) return;
    if (pipe(fromPeer) != 0) {
      close(toPeer[0]);
      close(toPeer[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toPeer[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromPeer[1], 1);
    posix_spawn_file_actions_addclose(&actions, toPeer[1]);
    posix_spawn_file_actions_addclose(&actions, fromPeer[0]);
    const std::string scriptPath = script.string();
    const std::string pointsPath = points.string();
    std::array<char*, 5> argv{const_cast<char*>("python3"), const_cast<char*>(scriptPath.c_str()),
                              const_cast<char*>(pointsPath.c_str()), const_cast<char*>("--serve"),
                              nullptr};
    const bool spawned =
        posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(toPeer[0]);
    close(fromPeer[1]);
    to_ = fdopen(toPeer[1], "w");
    from_ = fdopen(fromPeer[0], "r");
    if (!spawned) pid_ = -1;
    char line[256];
    ready_ = pid_ > 0 && std::fgets(line, sizeof line, from_) != nullptr &&
             std::string(line) == "ready\n";
  }
  ~ServedPeer() {
    if (to_ != nullptr) std::fclose(to_);
    if (from_ != nullptr) std::fclose(from_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  ServedPeer(const ServedPeer&) = delete;
  ServedPeer& operator=(const ServedPeer&) = delete;

  bool ready() const { return ready_; }

  // One draw: the seconds it took by the peer's own clock, or -1.
  double draw() {
    std::fputs("draw\n", to_);
    std::fflush(to_);
    char line[256];
    double ms = -1.0;
    if (std::fgets(line, sizeof line, from_) == nullptr || std::sscanf(line, "%lf", &ms) != 1) {
      ready_ = false;
    }
    return ms / 1000.0;
  }

 private:
  pid_t pid_ = -1;
  std::FILE* to_ = nullptr;
  std::FILE* from_ = nullptr;
  bool ready_ = false;
};

// Writes the four polylines and the view for the peer, then pairs its draws with full paints of
// ours and prints the figures.
void runPeer() {
  const char* source = std::getenv("KORVA_SOURCE_DIR");
  const std::filesystem::path script =
      std::filesystem::path(source ? source : ".") / "bench" / "paint_peer.py";
  if (!std::filesystem::exists(script)) {
    std::printf("matplotlib peer: %s not found (set KORVA_SOURCE_DIR to the source tree)\n",
                script.c_str());
    return;
  }
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / "korva_paint_peer_points.txt";
  {
    std::ofstream out(data);
    const ViewWindow& v = theWorkspace.view;
    out << kWidth << ' ' << kHeight << ' ' << v.xOrigin << ' ' << v.xSpan << ' ' << v.yOrigin << ' '
        << v.ySpan << '\n';
    for (int s = kSlotCount - 1; s >= 0; --s) {
      const SpectrumSlot& slot = theWorkspace.slots[s];
      out << slot.pointCount << '\n';
      for (int i = 0; i < slot.pointCount; ++i) {
        out << slot.plotPoints[i].wavelength << ' ' << slot.plotPoints[i].flux << '\n';
      }
    }
  }
  std::fflush(stdout);
  {
    ServedPeer peer(script, data);
    if (!peer.ready()) {
      std::printf("matplotlib peer: did not run (python3-matplotlib missing?)\n");
    } else {
      const PairedTimes t = measurePairs(
          [&] { return peer.draw(); },
          [] {
            return paired_detail::secondsOf([] {
              const DisplayList& list = recordPaint();
              benchmark::DoNotOptimize(platform_testing::renderPixels(list, kBackground).data());
            });
          },
          21);
      if (peer.ready()) {
        std::printf(
            "matplotlib Agg draw %.1f ms, full paint %.2f ms: %.1f x faster than "
            "matplotlib (median of %d interleaved pairs)\n",
            1e3 * t.medianSecondsA, 1e3 * t.medianSecondsB, t.medianRatio, t.pairs);
      }
    }
  }
  std::filesystem::remove(data);
}

}  // namespace

int main(int argc, char** argv) {
  setUp();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  comparePixels();
  checkReadoutPaints();
  runPeer();
  std::printf("goal: full paint <= 4 ms, >= 15 x faster than matplotlib, pixel-identical\n");
  return 0;
}
