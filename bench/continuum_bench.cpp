// buildContinuum (on sixteen spectra in turn) and divideByContinuum on noisy spectra of 4000 and
// 16000 points (thousands of local maxima), beside a plain pass over 16000 floats and the copy each
// division starts from.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "processing/continuum.h"

namespace {

// A sloping continuum with absorption dips and noise, from a fixed generator.
std::vector<SpectrumPoint> noisySpectrum(int count, unsigned seed = 2463534242u) {
  std::vector<SpectrumPoint> points(static_cast<size_t>(count));
  unsigned state = seed;
  for (int i = 0; i < count; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    const double noise = (state % 10000) / 10000.0 - 0.5;
    const double dip = (i % 400) < 20 ? 0.3 : 0.0;
    points[static_cast<size_t>(i)] = {static_cast<float>(3800.0 + i * 0.05),
                                      static_cast<float>(1.0 + i * 1e-5 - dip + 0.04 * noise)};
  }
  return points;
}

// Sixteen different spectra in turn: run on one spectrum over and over, the processor learns
// the outcomes of the tests on its noise (up to about 8000 points of it) and the figure shows a
// speed that a spectrum seen for the first time, as in the program, never gets.
void BM_BuildContinuum(benchmark::State& state) {
  constexpr unsigned kSpectra = 16;
  std::vector<std::vector<SpectrumPoint>> spectra;
  for (unsigned s = 0; s < kSpectra; ++s) {
    spectra.push_back(noisySpectrum(static_cast<int>(state.range(0)), 2463534242u + 977u * s));
  }
  auto continuum = std::make_unique<ContinuumPoints>();
  unsigned turn = 0;
  for (auto _ : state) {
    const std::vector<SpectrumPoint>& points = spectra[turn++ % kSpectra];
    buildContinuum(points.data(), static_cast<int>(points.size()), *continuum);
    benchmark::DoNotOptimize(continuum->count);
  }
  state.counters["continuum points"] = continuum->count;
}

void BM_CopyPoints(benchmark::State& state) {
  const std::vector<SpectrumPoint> points = noisySpectrum(static_cast<int>(state.range(0)));
  std::vector<SpectrumPoint> work = points;
  for (auto _ : state) {
    work = points;
    benchmark::DoNotOptimize(work.data());
  }
}

// Each division works on a fresh copy of the spectrum; BM_CopyPoints is that copy alone.
void BM_CopyAndDivideByContinuum(benchmark::State& state) {
  const std::vector<SpectrumPoint> points = noisySpectrum(static_cast<int>(state.range(0)));
  auto continuum = std::make_unique<ContinuumPoints>();
  buildContinuum(points.data(), static_cast<int>(points.size()), *continuum);
  std::vector<SpectrumPoint> work = points;
  for (auto _ : state) {
    work = points;
    divideByContinuum(work.data(), static_cast<int>(work.size()), *continuum);
    benchmark::DoNotOptimize(work.data());
  }
}

// The reference: one plain pass summing 16000 floats.
void BM_PlainPassOverFloats(benchmark::State& state) {
  const std::vector<SpectrumPoint> points = noisySpectrum(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    float sum = 0;
    for (const SpectrumPoint& p : points) sum += p.flux;
    benchmark::DoNotOptimize(sum);
  }
}

void localMaxima(benchmark::State& state) {
  const std::vector<SpectrumPoint> points = noisySpectrum(static_cast<int>(state.range(0)));
  int count = 0;
  for (size_t i = 1; i + 1 < points.size(); ++i) {
    count += points[i].flux > points[i - 1].flux && points[i].flux >= points[i + 1].flux;
  }
  state.counters["local maxima"] = count;
  for (auto _ : state) benchmark::DoNotOptimize(count);
}

}  // namespace

BENCHMARK(localMaxima)->Arg(4000)->Arg(16000)->Iterations(1);
BENCHMARK(BM_PlainPassOverFloats)->Arg(16000);
BENCHMARK(BM_BuildContinuum)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyPoints)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyAndDivideByContinuum)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
