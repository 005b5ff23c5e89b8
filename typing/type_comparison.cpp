#include "typing/type_comparison.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "typing/log_grid.h"
#include "typing/preparation.h"

namespace {


struct Fit {
  double offset;    // of the reference less 1
  double scale;     // at least 0
  double distance;  // weighted rms of program - (1 + offset + scale (reference - 1))
};

// The reference laid over the program as offset + scale x reference by weighted least squares,
// the scale at least 0 (as the engine fits it), and the weighted rms of what is left.
Fit fitOf(const TypeComparison& c, const std::vector<double>& weight, const float* reference) {
  double w = 0, wr = 0, ws = 0, wrr = 0, wrs = 0;
  for (int i = 0; i < kTypingPixels; ++i) {
    const double r = static_cast<double>(reference[i]) - 1.0;
    const double s = static_cast<double>(c.program[i]) - 1.0;
    w += weight[i];
    wr += weight[i] * r;
    ws += weight[i] * s;
    wrr += weight[i] * r * r;
    wrs += weight[i] * r * s;
  }
  const double varR = wrr - wr * wr / w;
  const double cov = wrs - ws * wr / w;
  Fit fit{0.0, varR > 0.0 && cov > 0.0 ? cov / varR : 0.0, 0.0};
  fit.offset = (ws - fit.scale * wr) / w;
  double residual = 0.0;
  for (int i = 0; i < kTypingPixels; ++i) {
    const double d = static_cast<double>(c.program[i]) - 1.0 - fit.offset -
                     fit.scale * (static_cast<double>(reference[i]) - 1.0);
    residual += weight[i] * d * d;
  }
  fit.distance = std::sqrt(std::max(residual, 0.0) / w);
  return fit;
}

ComparedReference laidOver(const TypeComparison& c, const std::vector<double>& weight,
                           const float* reference, std::size_t star, ReferenceRole role) {
  const Fit fit = fitOf(c, weight, reference);
  ComparedReference out{star, role, fit.distance, std::vector<float>(kTypingPixels)};
  for (int i = 0; i < kTypingPixels; ++i)
    out.fitted[i] = static_cast<float>(1.0 + fit.offset +
                                       fit.scale * (static_cast<double>(reference[i]) - 1.0));
  return out;
}

bool shown(const TypeComparison& c, std::size_t star) {
  return std::any_of(c.references.begin(), c.references.end(),
                     [star](const ComparedReference& r) { return r.star == star; });
}

}  // namespace

const char* referenceRoleName(ReferenceRole role) {
  switch (role) {
    case ReferenceRole::nearest:
      return "nearest";
    case ReferenceRole::earlier:
      return "earlier";
    case ReferenceRole::later:
      return "later";
    case ReferenceRole::next:
      return "next";
  }
  return "";
}

TypeComparison compareWithReferences(const TypingResult& result, const ReferenceLibrary& library,
                                     std::size_t references) {
  TypeComparison c;
  if (result.comparedSpectrum.size() != static_cast<std::size_t>(kTypingPixels) ||
      result.nearest.empty()) {
    return c;
  }
  // Exactly what the engine compared; the references at the level of the resolution it found
  // (the library's own for a sharper input, which the engine broadened to it; the coarsest level
  // for a coarser one, which the engine broadened further only for its shortlist).
  c.program = result.comparedSpectrum;
  c.valid.assign(kTypingPixels, 0);
  const std::vector<double> weight(result.comparedWeight.begin(), result.comparedWeight.end());
  for (int i = 0; i < kTypingPixels; ++i) c.valid[i] = weight[i] > 0.0 ? 1 : 0;
  c.level = result.fwhmAngstrom < library.fwhmAngstrom ? 0
                                                       : nearestLevel(library, result.fwhmAngstrom);
  const auto over = [&](std::size_t star, ReferenceRole role) {
    return laidOver(c, weight, levelSpectrum(library, c.level, star), star, role);
  };
  c.references.push_back(over(result.nearest.front().star, ReferenceRole::nearest));
  if (references <= 1) return c;

  // The bracketing types: the closest reference of an earlier and of a later type, in the
  // result's luminosity group when both have one.
  const MkType& typed = result.mk;
  for (const ReferenceRole role : {ReferenceRole::earlier, ReferenceRole::later}) {
    double best = std::numeric_limits<double>::infinity();
    std::size_t bestStar = library.stars.size();
    for (std::size_t s = 0; s < library.stars.size(); ++s) {
      const MkType& mk = library.stars[s].mk;
      if (!std::isfinite(mk.spectralCode) || !sameLuminosityGroup(mk, typed) || shown(c, s))
        continue;
      const bool bracket = role == ReferenceRole::earlier
                               ? mk.spectralCode <= typed.spectralCode - 1
                               : mk.spectralCode >= typed.spectralCode + 1;
      if (!bracket) continue;
      const double distance = fitOf(c, weight, levelSpectrum(library, c.level, s)).distance;
      if (distance < best) {
        best = distance;
        bestStar = s;
      }
    }
    if (bestStar < library.stars.size() && c.references.size() < references)
      c.references.push_back(over(bestStar, role));
  }
  for (const TypingNeighbour& n : result.nearest) {
    if (c.references.size() >= references) break;
    if (!shown(c, n.star)) c.references.push_back(over(n.star, ReferenceRole::next));
  }
  return c;
}

std::vector<float> comparisonDifference(const TypeComparison& comparison,
                                        const ComparedReference& reference) {
  std::vector<float> difference(kTypingPixels, 0.0f);
  for (int i = 0; i < kTypingPixels; ++i)
    if (comparison.valid[i]) difference[i] = comparison.program[i] - reference.fitted[i];
  return difference;
}
