// The distance between a prepared spectrum and each reference, and the nearest references found
// without summing every reference over the whole grid: a reference whose distance over the
// first samples already exceeds that of enough others is left unfinished.
#pragma once

#include <cstddef>
#include <vector>

#include "typing/reference_sums.h"

struct TypingNeighbour {
  std::size_t star;  // index into the library's stars
  double distance;   // weighted rms difference of the prepared spectra, the reference fitted
};

// How a reference is laid over the spectrum before they are compared.
enum class Overlay {
  asItIs,  // as it is: the line depths count, so resolutions can be told apart
  fitted,  // as a + b x reference (b at least 0): the offset takes up where the two continua
           // were placed, the scale how deep the lines came out (resolution, S/N, instrument)
};

// The spectrum's own weighted sums (less 1, as in CrossSums): of w, w s and w s^2.
struct SpectrumSums {
  double w = 0.0;   // sum of the weights
  double s = 0.0;   // of w (s - 1)
  double ss = 0.0;  // of w (s - 1)^2
};

// The sums of `spectrum` under `weight` (kTypingPixels values each), in grid order.
SpectrumSums spectrumSums(const std::vector<float>& spectrum, const std::vector<float>& weight);

inline constexpr int kBoundStageSamples = 400;  // samples summed between two looks at the bounds
inline constexpr int kBoundStages = kLaneSamples / kBoundStageSamples;  // looks before the end

// A prepared spectrum under its weights as the distances take it, made once for comparing it
// with many references.
struct InputSums {
  SpectrumSums whole;                // spectrumSums
  SpectrumSums first[kBoundStages];  // the same over the first (s + 1) kBoundStageSamples
  SumWeights lanes;                  // sumWeights
};

// The sums of `spectrum` under `weight` (kTypingPixels values each).
InputSums inputSums(const std::vector<float>& spectrum, const std::vector<float>& weight);

// The weighted mean square difference of the spectrum and a reference laid over it, from the
// spectrum's own sums and the reference's cross sums with it.
double distanceTo(const SpectrumSums& own, const CrossSums& r, Overlay overlay);

// Whether `a` comes before `b`: the smaller distance, on a tie the lower star.
bool closer(const TypingNeighbour& a, const TypingNeighbour& b);

// The first `count` of `d`, closest first (all of them when there are fewer).
std::vector<TypingNeighbour> closest(std::vector<TypingNeighbour> d, std::size_t count);

// The mean square distances of the input to `references` (kTypingPixels values each), which are
// the stars `stars`, in their order.
std::vector<TypingNeighbour> referenceDistances(const InputSums& input,
                                                const std::vector<std::size_t>& stars,
                                                const std::vector<const float*>& references,
                                                Overlay overlay);

// The `count` nearest of them, closest first: exactly closest(referenceDistances(...), count),
// star for star and bit for bit. A reference is no longer summed once its distance over the
// samples summed so far (which its whole distance can only exceed) lies beyond the count-th
// nearest of those finished by more than rounding could make up.
std::vector<TypingNeighbour> nearestReferences(const InputSums& input,
                                               const std::vector<std::size_t>& stars,
                                               const std::vector<const float*>& references,
                                               Overlay overlay, std::size_t count);
