// The machine's own limit for a speed-up on many threads, measured in the same run as the program
// it is compared with: a pure arithmetic loop (no memory traffic, no files, no locks), the same
// work on one thread and shared by all threads of one process. Other work on the machine lowers
// the limit as it lowers the program's speed-up, so the two are read together.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

#include "bench/paired_ratio.h"

namespace machine_limit_detail {

// One share of the work: multiply-adds in eight independent chains, so that one core's
// pipelines are full; the result keeps the compiler from dropping the loop.
inline double arithmeticShare(long iterations) {
  double chains[8] = {1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7};
  for (long i = 0; i < iterations; ++i) {
    for (double& value : chains) value = value * 0.9999999 + 1e-7;
  }
  double sum = 0.0;
  for (const double value : chains) sum += value;
  return sum;
}

// Seconds for `shares` shares of the work on `threads` threads, each taking the next share as it
// gets free, as the program's own pool does.
inline double arithmeticSeconds(int threads, int shares, long iterationsPerShare) {
  std::vector<double> results(static_cast<std::size_t>(threads));
  std::atomic<int> next{0};
  const auto start = std::chrono::steady_clock::now();
  {
    std::vector<std::jthread> pool;
    for (int t = 0; t < threads; ++t) {
      pool.emplace_back([&, t] {
        for (int s = next++; s < shares; s = next++) results[t] += arithmeticShare(iterationsPerShare);
      });
    }
  }
  volatile double keep = 0.0;
  for (const double value : results) keep = keep + value;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace machine_limit_detail

// The speed-up of the arithmetic loop on `threads` threads over one, as the median of `pairs`
// interleaved pairs (medianRatio): the most a program on this machine could reach right now.
inline PairedTimes arithmeticLimit(int threads, int pairs) {
  constexpr long kIterationsPerShare = 2'000'000;  // about 20 ms a share on one core
  constexpr int kSharesPerThread = 8;              // so that a thread slowed by others evens out
  const int shares = kSharesPerThread * threads;
  return measurePairs(
      [&] { return machine_limit_detail::arithmeticSeconds(1, shares, kIterationsPerShare); },
      [&] { return machine_limit_detail::arithmeticSeconds(threads, shares, kIterationsPerShare); },
      pairs);
}
