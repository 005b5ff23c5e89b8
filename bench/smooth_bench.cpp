// How long one smoothing of a full slot takes (16000 points at width 8, padded to 16384), against
// the same low-pass done with FFTW3 in single precision, planned once: the trend taken out and
// put back, the zero padding, the real forward and inverse transforms and the taper.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/paired_ratio.h"
#include "processing/fft_smooth.h"
#include "workspace/workspace.h"

namespace {

constexpr int kCount = kMaxPoints;
constexpr float kWidth = 8.0f;
constexpr int kPadded = 16384;

std::vector<float> noisySpectrum() {
  std::vector<float> values(kCount);
  unsigned state = 2024u;
  for (int j = 0; j < kCount; ++j) {
    state = state * 1664525u + 1013904223u;
    const double noise = static_cast<double>(state >> 8) / 16777216.0 - 0.5;
    values[j] = static_cast<float>(1.0 + 0.3 * std::sin(j * 0.01) + 0.05 * noise);
  }
  return values;
}

const std::vector<float>& input() {
  static const std::vector<float> values = noisySpectrum();
  return values;
}

void BM_fftSmooth(benchmark::State& state) {
  if (smoothPaddedLength(kCount, kWidth) != kPadded) state.SkipWithError("wrong padded length");
  std::vector<float> area(kSmoothAreaSize);
  for (auto _ : state) {
    std::copy(input().begin(), input().end(), area.begin());
    fftSmooth(area.data(), kCount, kWidth);
    benchmark::DoNotOptimize(area.data());
  }
}

// FFTW plans and buffers of the reference, made once.
struct FftwLowPass {
  float* series = fftwf_alloc_real(kPadded);
  fftwf_complex* spectrum = fftwf_alloc_complex(kPadded / 2 + 1);
  fftwf_plan forward = fftwf_plan_dft_r2c_1d(kPadded, series, spectrum, FFTW_MEASURE);
  fftwf_plan inverse = fftwf_plan_dft_c2r_1d(kPadded, spectrum, series, FFTW_MEASURE);
  std::vector<float> taper = std::vector<float>(kPadded / 2 + 1);

  FftwLowPass() {
    for (int k = 0; k <= kPadded / 2; ++k) {
      const double share = 1.0 - std::pow(k * static_cast<double>(kWidth) / kPadded, 2);
      taper[k] = static_cast<float>(std::max(share, 0.0) / kPadded);
    }
  }
  ~FftwLowPass() {
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
    fftwf_free(series);
    fftwf_free(spectrum);
  }

  void transformPair() {
    fftwf_execute(forward);
    fftwf_execute(inverse);
  }

  void smooth(const std::vector<float>& values, float* out) {
    const float first = values.front();
    const float last = values.back();
    const float step = 1.0f / (kCount - 1);
    auto trend = [&](int j) { return step * (first * (kCount - 1 - j) + last * j); };
    for (int j = 0; j < kCount; ++j) series[j] = values[j] - trend(j);
    std::fill(series + kCount, series + kPadded, 0.0f);
    fftwf_execute(forward);
    for (int k = 0; k <= kPadded / 2; ++k) {
      spectrum[k][0] *= taper[k];
      spectrum[k][1] *= taper[k];
    }
    fftwf_execute(inverse);
    for (int j = 0; j < kCount; ++j) out[j] = series[j] + trend(j);
  }
};

FftwLowPass& fftw() {
  static FftwLowPass made;
  return made;
}

void BM_fftwLowPass(benchmark::State& state) {
  std::vector<float> out(kCount);
  for (auto _ : state) {
    fftw().smooth(input(), out.data());
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_fftwTransformPair(benchmark::State& state) {
  std::fill(fftw().series, fftw().series + kPadded, 0.5f);
  for (auto _ : state) {
    fftw().transformPair();
    benchmark::DoNotOptimize(fftw().series);
  }
}

// The largest difference between the two smoothings, to show they compute the same thing.
float largestDifference() {
  std::vector<float> area(kSmoothAreaSize);
  std::copy(input().begin(), input().end(), area.begin());
  fftSmooth(area.data(), kCount, kWidth);
  std::vector<float> reference(kCount);
  fftw().smooth(input(), reference.data());
  float worst = 0.0f;
  for (int j = 0; j < kCount; ++j) worst = std::max(worst, std::abs(area[j] - reference[j]));
  return worst;
}

constexpr int kRepetitions = 5;
BENCHMARK(BM_fftSmooth)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(BM_fftwLowPass)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(BM_fftwTransformPair)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

// Each side of a pair runs this many calls, so that one side takes milliseconds.
constexpr int kCallsPerSide = 10;
constexpr int kPairs = 31;

// fftSmooth against `reference` in interleaved pairs: the median ratio and the medians per call.
PairedTimes againstOurs(const std::function<void()>& reference) {
  std::vector<float> area(kSmoothAreaSize);
  auto ours = [&] {
    for (int i = 0; i < kCallsPerSide; ++i) {
      std::copy(input().begin(), input().end(), area.begin());
      fftSmooth(area.data(), kCount, kWidth);
      benchmark::DoNotOptimize(area.data());
    }
  };
  auto theirs = [&] {
    for (int i = 0; i < kCallsPerSide; ++i) reference();
  };
  return timePairs(ours, theirs, kPairs);
}

// The summary of the figures the code is judged by.
void printSummary() {
  std::printf("\nSmoothing %d points at width %.0f (padded to %d):\n", kCount, kWidth, kPadded);
  std::vector<float> out(kCount);
  const PairedTimes lowPass = againstOurs([&] {
    fftw().smooth(input(), out.data());
    benchmark::DoNotOptimize(out.data());
  });
  std::fill(fftw().series, fftw().series + kPadded, 0.5f);
  const PairedTimes transforms = againstOurs([] {
    fftw().transformPair();
    benchmark::DoNotOptimize(fftw().series);
  });
  std::printf(
      "  fftSmooth %.1f us, FFTW3 low-pass %.1f us, FFTW3 transform pair %.1f us per call\n",
      1e6 * lowPass.medianSecondsA / kCallsPerSide, 1e6 * lowPass.medianSecondsB / kCallsPerSide,
      1e6 * transforms.medianSecondsB / kCallsPerSide);
  std::printf(
      "fftSmooth takes %.2f times the FFTW3 low-pass and %.2f times its transform pair"
      " (goal: at most 3 times FFTW; medians of %d interleaved pairs)\n",
      lowPass.medianRatio, transforms.medianRatio, lowPass.pairs);
  std::printf("largest difference from the FFTW3 low-pass: %.2g\n", largestDifference());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  fftw();  // planned before any timing
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printSummary();
  return 0;
}
