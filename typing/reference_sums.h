// The weighted sums a distance between a prepared spectrum (s) and a reference (r) is made of,
// for many references in one pass over the spectrum: of w r, w r^2 and w r s, all less 1 so the
// sums stay small. Each is summed in double over the float samples, in the same order for every
// reference wherever it stands among the others, so equal references get equal sums.
#pragma once

#include <vector>

struct CrossSums {
  double wr;   // sum over the grid of w (r - 1)
  double wrr;  // of w (r - 1)^2
  double wrs;  // of w (r - 1)(s - 1)
};

// The cross sums of `spectrum` under `weight` (kTypingPixels values each) with each reference of
// `references` (kTypingPixels values each), in their order.
std::vector<CrossSums> crossSums(const std::vector<const float*>& references,
                                 const float* spectrum, const float* weight);
