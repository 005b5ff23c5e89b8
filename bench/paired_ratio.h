// Ratios that hold while the machine is busy: the two sides of a comparison are timed as
// interleaved pairs (A, B, A, B, ...), and the figure is the median of the pairwise ratios. A
// load that comes and goes slows both halves of a pair alike, where two medians taken at
// different times would each see a different load.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

struct PairedTimes {
  double medianSecondsA;  // median of A's times alone
  double medianSecondsB;  // median of B's times alone
  double medianRatio;     // median over the pairs of time(A) / time(B)
  int pairs;              // how many pairs were timed
};

namespace paired_detail {

inline double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : 0.5 * (values[mid - 1] + values[mid]);
}

inline double secondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace paired_detail

// Takes the two sides alternately, `pairs` times each, after one untimed warm-up of each. Each
// side does the same amount of work every time and returns the seconds it took, as it measures
// them (a peer in another process may time itself, leaving out its start-up).
inline PairedTimes measurePairs(const std::function<double()>& a, const std::function<double()>& b,
                                int pairs) {
  a();
  b();
  std::vector<double> timesA, timesB, ratios;
  for (int i = 0; i < pairs; ++i) {
    const double ta = a();
    const double tb = b();
    timesA.push_back(ta);
    timesB.push_back(tb);
    ratios.push_back(tb > 0.0 ? ta / tb : 0.0);
  }
  return {paired_detail::median(timesA), paired_detail::median(timesB),
          paired_detail::median(ratios), pairs};
}

// Times `a` and `b` alternately by the clock, as measurePairs does.
inline PairedTimes timePairs(const std::function<void()>& a, const std::function<void()>& b,
                             int pairs) {
  return measurePairs([&] { return paired_detail::secondsOf(a); },
                      [&] { return paired_detail::secondsOf(b); }, pairs);
}

// One line for the summary: both medians and the median pairwise ratio A / B.
inline void printPairs(const char* nameA, const char* nameB, const PairedTimes& t) {
  std::printf("%s %.4g s, %s %.4g s: %s / %s = %.3f (median of %d interleaved pairs)\n", nameA,
              t.medianSecondsA, nameB, t.medianSecondsB, nameA, nameB, t.medianRatio, t.pairs);
}
