// The weighted sums a distance between a prepared spectrum (s) and a reference (r) is made of,
// for many references in one pass over the spectrum: of w r, w r^2 and w r s, all less 1 so the
// sums stay small. Each is summed in double over the float samples, in the same order for every
// reference wherever it stands among the others, so equal references get equal sums.
#pragma once

#include <vector>

#include "typing/log_grid.h"

struct CrossSums {
  double wr;   // sum over the grid of w (r - 1)
  double wrr;  // of w (r - 1)^2
  double wrs;  // of w (r - 1)(s - 1)
};

// The cross sums of `spectrum` under `weight` (kTypingPixels values each) with each reference of
// `references` (kTypingPixels values each), in their order.
std::vector<CrossSums> crossSums(const std::vector<const float*>& references, const float* spectrum,
                                 const float* weight);

// The sums can also be made a stretch of the grid at a time, so that a search stops summing a
// reference once its partial sums rule it out: each reference's sums are kept in kSumLanes
// lanes (lane j holds the samples i with i % kSumLanes == j) over the first kLaneSamples
// samples, the lanes added in a fixed order and the last samples after them, exactly as
// crossSums adds them.
inline constexpr int kSumLanes = 8;
inline constexpr int kLaneSamples = kTypingPixels - kTypingPixels % kSumLanes;

// One reference's sums in progress, lane by lane.
struct LaneSums {
  double wr[kSumLanes] = {};   // partial sums of w (r - 1)
  double wrr[kSumLanes] = {};  // of w (r - 1)^2
  double wrs[kSumLanes] = {};  // of w (r - 1)(s - 1)
};

// The spectrum's side of the sums, as crossSums takes it.
struct SumWeights {
  std::vector<double> w;   // kTypingPixels sample weights
  std::vector<double> ws;  // w (s - 1)
};

// The spectrum's side of the sums for `spectrum` under `weight` (kTypingPixels values each).
SumWeights sumWeights(const float* spectrum, const float* weight);

// crossSums from the spectrum's side made already.
std::vector<CrossSums> crossSums(const std::vector<const float*>& references, const SumWeights& in);

// Whether this processor sums in lanes (AVX-512). Where it does not, crossSums sums each
// reference whole in the compiler's own order, and only whole sums give crossSums' values.
bool laneSumsAvailable();

// Adds the samples from <= i < to (multiples of kSumLanes, to at most kLaneSamples) of the
// references `references[k]` for each k of `which` to `lanes[k]` (from 0: sets them to those
// samples' sums, whatever they held), and sets `totals[k]` to the
// sums over the samples added so far (in no fixed order: for bounds, never for results).
// Needs laneSumsAvailable().
void addLaneSums(const SumWeights& in, const std::vector<const float*>& references,
                 std::vector<LaneSums>& lanes, std::vector<CrossSums>& totals,
                 const std::vector<std::size_t>& which, int from, int to);

// The cross sums of `reference`, whose lanes hold its first kLaneSamples samples: the same
// values crossSums gives. Needs laneSumsAvailable().
CrossSums finishedSums(const SumWeights& in, const float* reference, const LaneSums& lanes);
