// How long undo and redo of one step take with four full slots (16000 points each), how long
// keeping a step takes, and what 50 kept steps cost in memory: the shown points of every slot or
// of one changed at each step, the view alone, a file opened at each step, and the bound (every
// byte of every slot changed at each step).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "app/undo_history.h"
#include "workspace/workspace.h"

namespace {

std::unique_ptr<Workspace> fullWorkspace() {
  auto ws = std::make_unique<Workspace>();
  resetWorkspace(*ws);
  for (int i = 0; i < kSlotCount; ++i) {
    SpectrumSlot& slot = ws->slots[i];
    slot.loaded = 1;
    slot.pointCount = kMaxPoints;
    for (int j = 0; j < kMaxPoints; ++j) {
      slot.sourcePoints[j] = {3800.0f + 0.05f * j, 1.0f + 0.001f * static_cast<float>(j % 97)};
      slot.plotPoints[j] = slot.sourcePoints[j];
    }
  }
  return ws;
}

// Changes every displayed flux of a slot, as a smoothing or a division does.
void processSlot(Workspace& ws, int slot, int step) {
  for (int j = 0; j < kMaxPoints; ++j) ws.slots[slot].plotPoints[j].flux += 0.001f * (step + 1);
}

// Changes every byte of a slot, as reading a new file into it does at most.
void replaceSlot(Workspace& ws, int slot, int step) {
  std::memset(&ws.slots[slot], step % 250 + 1, sizeof(SpectrumSlot));
}

const PanelShown kPanel{{"File 1", "File 2", "File 3", "File 4"}, false};

void BM_undoThenRedoOfAStepOfFourFullSlots(benchmark::State& state) {
  auto ws = fullWorkspace();
  UndoHistory history{};
  PanelShown panel = kPanel;
  startUndoHistory(history, *ws, panel);
  for (int i = 0; i < kSlotCount; ++i) processSlot(*ws, i, 0);
  recordUndoStep(history, *ws, panel);
  for (auto _ : state) {
    undoStep(history, *ws, panel);
    redoStep(history, *ws, panel);
    benchmark::DoNotOptimize(ws.get());
  }
  state.counters["per step (us)"] = benchmark::Counter(
      2.0 * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_undoThenRedoOfAStepOfFourFullSlots)->Unit(benchmark::kMicrosecond);

void BM_keepAStepOfFourFullSlots(benchmark::State& state) {
  auto ws = fullWorkspace();
  UndoHistory history{};
  startUndoHistory(history, *ws, kPanel);
  int step = 0;
  for (auto _ : state) {
    for (int i = 0; i < kSlotCount; ++i) ws->slots[i].plotPoints[0].flux += 1.0f;
    recordUndoStep(history, *ws, kPanel);
    ++step;
  }
  benchmark::DoNotOptimize(step);
}
BENCHMARK(BM_keepAStepOfFourFullSlots)->Unit(benchmark::kMicrosecond);

// The bytes of a history of kUndoSteps steps made by `change`.
template <typename Change>
std::size_t historyBytes(Change change) {
  auto ws = fullWorkspace();
  UndoHistory history{};
  startUndoHistory(history, *ws, kPanel);
  for (int step = 0; step < static_cast<int>(kUndoSteps) + 10; ++step) {
    change(*ws, step);
    recordUndoStep(history, *ws, kPanel);
  }
  return undoHistoryBytes(history);
}

void printMemory() {
  const double mb = 1024.0 * 1024.0;
  const std::size_t all = historyBytes([](Workspace& ws, int step) {
    for (int i = 0; i < kSlotCount; ++i) processSlot(ws, i, step);
  });
  const std::size_t one = historyBytes([](Workspace& ws, int step) { processSlot(ws, 0, step); });
  const std::size_t view = historyBytes([](Workspace& ws, int) { ws.view.xOrigin += 50; });
  const std::size_t opened =
      historyBytes([](Workspace& ws, int step) { replaceSlot(ws, step % kSlotCount, step); });
  const std::size_t bound = historyBytes([](Workspace& ws, int step) {
    for (int i = 0; i < kSlotCount; ++i) replaceSlot(ws, i, step);
  });
  std::printf("undo history of %zu steps, four full slots (a slot is %.2f MB):\n", kUndoSteps,
              sizeof(SpectrumSlot) / mb);
  std::printf("  the shown points of every slot changed at each step: %8.1f MB\n", all / mb);
  std::printf("  the shown points of one slot changed at each step:   %8.1f MB\n", one / mb);
  std::printf("  the view alone at each step:                         %8.1f MB\n", view / mb);
  std::printf("  a whole slot replaced at each step (a file opened):  %8.1f MB\n", opened / mb);
  std::printf("  every byte of every slot at each step (the bound):   %8.1f MB\n", bound / mb);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printMemory();
  return 0;
}
