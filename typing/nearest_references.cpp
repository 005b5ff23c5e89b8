#include "typing/nearest_references.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "typing/log_grid.h"

namespace {

constexpr double kChooseShare = 0.25;  // of the weight summed when the first are finished
// How far beyond the threshold a bound must lie, in units of the sums' size over the weight:
// rounding moves the sums by about 1e-13 of their size, and the bound stands in for a
// distance that is never smaller.
constexpr double kBoundMargin = 1e-6;
// A reference this close to constant over the samples summed (its variance under the weights
// below this share of its mean square) gives no bound of the fitted distance that rounding
// leaves safe.
constexpr double kWellConditioned = 1e-3;

static_assert(kBoundStageSamples % kSumLanes == 0 &&
              kBoundStages * kBoundStageSamples < kLaneSamples);

// A lower bound of the distance of a reference whose sums over the first samples are `part`,
// where the spectrum's are `ownPart` and over the whole grid `own`: the same mean square over
// those samples alone (laid over them on their own when fitted, which fits them at least as
// well), divided by the whole weight. 0 where it gives no bound.
double lowerBound(const SpectrumSums& ownPart, const SpectrumSums& own, const CrossSums& part,
                  Overlay overlay) {
  if (!(ownPart.w > 0.0)) return 0.0;
  if (overlay == Overlay::asItIs)
    return std::max(ownPart.ss - 2.0 * part.wrs + part.wrr, 0.0) / own.w;
  const double varR = part.wrr - part.wr * part.wr / ownPart.w;
  if (!(varR > kWellConditioned * part.wrr)) return 0.0;
  const double cov = part.wrs - ownPart.s * part.wr / ownPart.w;
  const double varS = ownPart.ss - ownPart.s * ownPart.s / ownPart.w;
  return std::max(cov > 0.0 ? varS - cov * cov / varR : varS, 0.0) / own.w;
}

// The lane sums and their totals of one search, by candidate.
struct NearestScratch {
  std::vector<LaneSums> lanes;
  std::vector<CrossSums> totals;
};

// The distances of the references as referenceDistances gives them, from sums made already.
std::vector<TypingNeighbour> distancesFrom(const SpectrumSums& own,
                                           const std::vector<CrossSums>& sums,
                                           const std::vector<std::size_t>& stars, Overlay overlay) {
  std::vector<TypingNeighbour> out;
  out.reserve(stars.size());
  for (std::size_t k = 0; k < stars.size(); ++k)
    out.push_back({stars[k], distanceTo(own, sums[k], overlay)});
  return out;
}

}  // namespace

SpectrumSums spectrumSums(const std::vector<float>& spectrum, const std::vector<float>& weight) {
  SpectrumSums out;
  for (int i = 0; i < kTypingPixels; ++i) {
    double s = static_cast<double>(spectrum[i]) - 1.0;
    out.w += weight[i];
    out.s += weight[i] * s;
    out.ss += weight[i] * s * s;
  }
  return out;
}

InputSums inputSums(const std::vector<float>& spectrum, const std::vector<float>& weight) {
  InputSums input;
  // spectrumSums' additions in its order, looked at on the way.
  SpectrumSums& out = input.whole;
  int stage = 0;
  for (int i = 0; i < kTypingPixels; ++i) {
    double s = static_cast<double>(spectrum[i]) - 1.0;
    out.w += weight[i];
    out.s += weight[i] * s;
    out.ss += weight[i] * s * s;
    if (stage < kBoundStages && i + 1 == (stage + 1) * kBoundStageSamples)
      input.first[stage++] = out;
  }
  input.lanes = sumWeights(spectrum.data(), weight.data());
  return input;
}

double distanceTo(const SpectrumSums& own, const CrossSums& r, Overlay overlay) {
  if (overlay == Overlay::asItIs) return std::max(own.ss - 2.0 * r.wrs + r.wrr, 0.0) / own.w;
  double varR = r.wrr - r.wr * r.wr / own.w;
  double cov = r.wrs - own.s * r.wr / own.w;
  double varS = own.ss - own.s * own.s / own.w;
  double residual = varR > 0.0 && cov > 0.0 ? varS - cov * cov / varR : varS;
  return std::max(residual, 0.0) / own.w;
}

bool closer(const TypingNeighbour& a, const TypingNeighbour& b) {
  return a.distance < b.distance || (a.distance == b.distance && a.star < b.star);
}

std::vector<TypingNeighbour> closest(std::vector<TypingNeighbour> d, std::size_t count) {
  count = std::min(count, d.size());
  std::partial_sort(d.begin(), d.begin() + static_cast<long>(count), d.end(), closer);
  d.resize(count);
  return d;
}

std::vector<TypingNeighbour> referenceDistances(const InputSums& input,
                                                const std::vector<std::size_t>& stars,
                                                const std::vector<const float*>& references,
                                                Overlay overlay) {
  return distancesFrom(input.whole, crossSums(references, input.lanes), stars, overlay);
}

std::vector<TypingNeighbour> nearestReferences(const InputSums& input,
                                               const std::vector<std::size_t>& stars,
                                               const std::vector<const float*>& references,
                                               Overlay overlay, std::size_t count) {
  const SpectrumSums& own = input.whole;
  const std::size_t n = stars.size();
  // Where half or more are wanted, too few could be left unfinished to pay for looking.
  if (2 * count >= n || count == 0 || !laneSumsAvailable() || !(own.w > 0.0))
    return closest(referenceDistances(input, stars, references, overlay), count);
  // Room kept by each thread from one search to the next: a library's worth of lane sums is
  // more than the allocator keeps at hand, and is never read before it is first written.
  thread_local NearestScratch scratch;
  std::vector<LaneSums>& lanes = scratch.lanes;
  std::vector<CrossSums>& totals = scratch.totals;
  if (lanes.size() < n) {
    lanes.resize(n);
    totals.resize(n);
  }
  std::vector<double> distance(n, std::numeric_limits<double>::quiet_NaN());
  std::vector<char> finished(n, 0);
  auto finish = [&](const std::vector<std::size_t>& which, int from) {
    addLaneSums(input.lanes, references, lanes, totals, which, from, kLaneSamples);
    for (std::size_t k : which) {
      distance[k] = distanceTo(own, finishedSums(input.lanes, references[k], lanes[k]), overlay);
      finished[k] = 1;
    }
  };
  std::vector<std::size_t> alive(n), next;
  std::iota(alive.begin(), alive.end(), std::size_t{0});
  // The count-th nearest of those finished: a reference farther than it is not among the nearest.
  double threshold = std::numeric_limits<double>::infinity();
  bool chosen = false;
  std::vector<double> bound(n);
  for (int stage = 0; stage < kBoundStages && !alive.empty(); ++stage) {
    const int from = stage * kBoundStageSamples, to = from + kBoundStageSamples;
    addLaneSums(input.lanes, references, lanes, totals, alive, from, to);
    for (std::size_t k : alive) bound[k] = lowerBound(input.first[stage], own, totals[k], overlay);
    if (!chosen && input.first[stage].w >= kChooseShare * own.w) {
      // The references of the lowest bounds are finished first, and set the threshold.
      std::vector<std::size_t> first = alive;
      std::nth_element(first.begin(), first.begin() + static_cast<long>(count - 1), first.end(),
                       [&](std::size_t a, std::size_t b) { return bound[a] < bound[b]; });
      first.resize(count);
      finish(first, to);
      threshold = 0.0;
      for (std::size_t k : first) threshold = std::max(threshold, distance[k]);
      chosen = true;
    }
    next.clear();
    for (std::size_t k : alive) {
      const double margin = kBoundMargin * (own.ss + totals[k].wrr) / own.w;
      if (!finished[k] && !(bound[k] > threshold + margin)) next.push_back(k);
    }
    alive.swap(next);
  }
  finish(alive, kBoundStages * kBoundStageSamples);
  std::vector<TypingNeighbour> d;
  for (std::size_t k = 0; k < n; ++k) {
    if (!finished[k]) continue;
    if (std::isnan(distance[k]))  // no order to rely on: every reference as before
      return closest(referenceDistances(input, stars, references, overlay), count);
    d.push_back({stars[k], distance[k]});
  }
  return closest(std::move(d), count);
}
