// The Type view and korva-type's pictures: the view's paint (the prepared program over four
// references and the difference, the result box and the criteria) beside plain paints of four
// slots, all recorded and rendered at 1000 x 800: the four references themselves (1611 points
// each), and four full slots of 16000 points as the plot's paint benchmark has them; and one
// --plots picture (the comparison made and the PNG written), on one thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/display_list.h"
#include "platform/testing.h"
#include "platform/winapi.h"
#include "plot/plot_window.h"
#include "typing/log_grid.h"
#include "typing/type_comparison.h"
#include "typecmd/type_extras.h"
#include "typecmd/type_picture.h"
#include "app/type_view.h"
#include "workspace/workspace.h"

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 800;
constexpr std::size_t kProgramStar = 250;

ReferenceLibrary library;
std::vector<float> wavelength, flux;  // the program: a library star, raw
TypingResult result;
TypeComparison comparison;
TypeViewContent content;
HWND viewWindow = nullptr;
HWND plotWindow = nullptr;

LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(window, &ps);
  paintTypeViewContent(dc, kWidth, kHeight, content);
  EndPaint(window, &ps);
  return 0;
}

// Fills the four slots with the four references (full false) or with 16000 points each spread
// over the same range (full true), stacked as a user would, and resets the view.
void fillSlots(bool full) {
  resetWorkspace(theWorkspace);
  for (int s = 0; s < kSlotCount && s < static_cast<int>(comparison.references.size()); ++s) {
    SpectrumSlot& slot = theWorkspace.slots[s];
    const float* values = levelSpectrum(library, comparison.level, comparison.references[s].star);
    const int count = full ? kMaxPoints : kTypingPixels;
    for (int i = 0; i < count; ++i) {
      const int k = full ? i * (kTypingPixels - 1) / (kMaxPoints - 1) : i;
      const double w = full ? 3800.0 + 810.0 * i / (kMaxPoints - 1) : wavelength[i];
      slot.sourcePoints[i] = {static_cast<float>(w), values[k]};
    }
    slot.pointCount = count;
    slot.loaded = 1;
  }
  theWorkspace.stackOffset = 0.3f;
  rebuildPlotPoints(theWorkspace);
  resetView(theWorkspace);
}

bool setUp() {
  const char* source = std::getenv("KORVA_SOURCE_DIR");
  const std::string path =
      std::string(source != nullptr ? source : ".") + "/data/reference/miles.korvaref";
  std::string error;
  if (!readReferenceLibrary(path, library, error)) {
    std::fprintf(stderr, "no reference library at %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  for (int i = 0; i < kTypingPixels; ++i) {
    const double w = typingWavelength(i);
    wavelength.push_back(static_cast<float>(w));
    flux.push_back(static_cast<float>(2e-14 * std::pow(w / 4200.0, -2.0) *
                                      library.spectra[kProgramStar * kTypingPixels + i]));
  }
  result = typeSpectrum(wavelength.data(), flux.data(), kTypingPixels, library);
  comparison =
      compareWithReferences(result, library);
  content = {typePictureOf("program", comparison, library, kComparedReferences, {"program"}),
             typeResultText(result, library), mkCriteriaTable(comparison, library)};

  WNDCLASSA view{};
  view.lpfnWndProc = viewProc;
  view.lpszClassName = "Type View Bench";
  RegisterClassA(&view);
  viewWindow = CreateWindowExA(0, "Type View Bench", "Type", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                               kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
  WNDCLASSA plot{};
  plot.style = CS_HREDRAW | CS_VREDRAW;
  plot.lpfnWndProc = PlotProc;
  plot.lpszClassName = "Plot Window";
  RegisterClassA(&plot);
  plotWindow = CreateWindowExA(0, "Plot Window", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, kWidth,
                               kHeight, nullptr, nullptr, nullptr, nullptr);
  fillSlots(false);
  platform_testing::runUntilIdle();
  return true;
}

// Records one paint of the window and renders it, as the screen gets it.
void paintAndRender(HWND window) {
  SendMessageA(window, WM_PAINT, 0, 0);
  const DisplayList& list = platform_testing::lastPaint(window);
  benchmark::DoNotOptimize(platform_testing::renderPixels(list, RGB(255, 255, 255)).data());
}

void BM_TypeViewPaint(benchmark::State& state) {
  for (auto _ : state) paintAndRender(viewWindow);
}

void BM_PlainPaintOfFourSlots(benchmark::State& state) {
  fillSlots(state.range(0) != 0);
  for (auto _ : state) paintAndRender(plotWindow);
}

// What --plots adds for one typed input: the comparison and the PNG of the picture.
void BM_PlotsPicture(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "korva-plots-bench";
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "star.png").string();
  for (auto _ : state) {
    const TypeComparison c =
        compareWithReferences(result, library, 1);
    benchmark::DoNotOptimize(writeInputPicture(path, "star.txt", result, c, library));
  }
  state.SetItemsProcessed(state.iterations());
  std::filesystem::remove_all(folder);
}

BENCHMARK(BM_TypeViewPaint)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PlainPaintOfFourSlots)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PlotsPicture)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The median time of `rounds` calls, in milliseconds.
template <typename Call>
double medianMs(Call call, int rounds) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    call();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (!setUp()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double compare = medianMs(
      [] {
        benchmark::DoNotOptimize(
            compareWithReferences(result, library));
      },
      21);
  std::printf("the Type view's comparison (nearest, bracketing and next references): %.2f ms\n",
              compare);
  const double view = medianMs([] { paintAndRender(viewWindow); }, 41);
  fillSlots(false);
  const double plain = medianMs([] { paintAndRender(plotWindow); }, 41);
  fillSlots(true);
  const double full = medianMs([] { paintAndRender(plotWindow); }, 41);
  std::printf(
      "Type view paint (4 references and the difference): %.2f ms; plain paint of four "
      "slots of 1611 points %.2f ms (ratio %.2f), of 16000 points %.2f ms (ratio %.2f); "
      "target at most 2\n",
      view, plain, view / plain, full, view / full);
  return 0;
}
