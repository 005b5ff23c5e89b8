#include "typing/typing_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>

#include "typing/log_grid.h"
#include "typing/preparation.h"

namespace {

constexpr double kMinCoverageAngstrom = 200.0;
constexpr double kMaxBadShare = 0.02;    // of the samples in 3800-4610 A that may be unusable
constexpr double kStartLevelAngstrom = 4.5;  // the resolution the first nearest is sought at
constexpr std::size_t kShortlist = 100;  // references compared at every resolution

struct Window {
  double centreAngstrom;
  double sigmaAngstrom;
};

constexpr Window kWindows[] = {
    {3933.7, 4},  {3968.5, 4},  {3970.1, 8},  {4101.7, 12}, {4340.5, 12}, {3889.0, 6},
    {4026.2, 3},  {4143.8, 2},  {4387.9, 2},  {4471.5, 3},  {4199.8, 2},  {4541.6, 2},
    {4481.2, 2},  {4305.0, 12}, {4045.8, 2},  {4325.8, 2},  {4383.5, 2},  {4226.7, 2.5},
    {4077.7, 2},  {4215.5, 2},  {4175.0, 4},  {4185.0, 30}, {4584.0, 8},  {4064.0, 1.5},
    {4071.7, 1.5}, {4250.0, 3}, {4274.8, 1.5}, {4290.0, 2}, {4030.5, 2}};

// The weighted mean square difference of the prepared spectrum and one reference. Most of the
// typing's time is spent here: built also for wider vector units, the widest the processor has is
// chosen when the program starts.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("default", "avx2", "avx512f")))
#endif
double distanceTo(const float* spectrum, const float* weight, const float* reference,
                  double weightSum) {
  float sum = 0.0f;
#pragma omp simd reduction(+ : sum)
  for (int i = 0; i < kTypingPixels; ++i) {
    float d = spectrum[i] - reference[i];
    sum += weight[i] * d * d;
  }
  return sum / weightSum;
}

// The median of values under weights (the value where the running weight passes half).
double weightedMedian(std::vector<std::pair<double, double>> valueWeight) {
  if (valueWeight.empty()) return std::numeric_limits<double>::quiet_NaN();
  std::sort(valueWeight.begin(), valueWeight.end());
  double total = 0.0;
  for (const auto& vw : valueWeight) total += vw.second;
  double run = 0.0;
  for (const auto& vw : valueWeight) {
    run += vw.second;
    if (run >= 0.5 * total) return vw.first;
  }
  return valueWeight.back().first;
}

// Why the input cannot be typed, or empty: checks the points that fall in 3800-4610 A.
std::string inputProblem(const float* wavelength, const float* flux, int count) {
  if (count < 2) return "fewer than two points";
  for (int i = 1; i < count; ++i)
    if (!(wavelength[i] > wavelength[i - 1])) return "wavelengths do not ascend";
  int inRange = 0, notFinite = 0, notPositive = 0;
  double first = 0.0, last = 0.0;
  for (int i = 0; i < count; ++i) {
    if (wavelength[i] < kTypingStartAngstrom || wavelength[i] > kTypingEndAngstrom) continue;
    if (inRange == 0) first = wavelength[i];
    last = wavelength[i];
    ++inRange;
    if (!std::isfinite(flux[i]))
      ++notFinite;
    else if (!(flux[i] > 0.0f))
      ++notPositive;
  }
  char text[160];
  if (inRange == 0) return "does not overlap 3800-4610 A";
  if (notFinite > kMaxBadShare * inRange) return "has NaN or infinite flux in 3800-4610 A";
  if (notPositive == inRange) return "has no positive flux in 3800-4610 A";
  if (notPositive > kMaxBadShare * inRange) {
    std::snprintf(text, sizeof text, "has zero or negative flux at %d of its %d points in 3800-4610 A",
                  notPositive, inRange);
    return text;
  }
  if (last - first < kMinCoverageAngstrom) {
    std::snprintf(text, sizeof text, "covers only %.0f A of 3800-4610 A (at least %.0f needed)",
                  last - first, kMinCoverageAngstrom);
    return text;
  }
  return {};
}

// The input prepared at a radial velocity: on the grid, divided by its continuum.
GridSpectrum prepared(const float* wavelength, const float* flux, int count, double rvKms) {
  GridSpectrum spectrum = resampleToGrid(wavelength, flux, count, rvKms);
  divideByContinuum(spectrum);
  return spectrum;
}

// The sample weights for this spectrum: the feature weights times the library's learned ones
// where it is valid, 0 elsewhere.
std::vector<float> weightsFor(const GridSpectrum& spectrum, const ReferenceLibrary& library,
                              double& sum) {
  std::vector<float> weight(featureWeights());
  sum = 0.0;
  for (int i = 0; i < kTypingPixels; ++i) {
    weight[i] *= library.sampleWeights[i];
    if (!spectrum.valid[i]) weight[i] = 0.0f;
    sum += weight[i];
  }
  return weight;
}

// Distances of `spectrum` to the references in `candidates` at one level.
std::vector<TypingNeighbour> distances(const std::vector<float>& spectrum,
                                       const std::vector<float>& weight, double weightSum,
                                       const ReferenceLibrary& library, std::size_t level,
                                       const std::vector<std::size_t>& candidates) {
  std::vector<TypingNeighbour> out;
  out.reserve(candidates.size());
  for (std::size_t s : candidates)
    out.push_back({s, distanceTo(spectrum.data(), weight.data(), levelSpectrum(library, level, s),
                                 weightSum)});
  return out;
}

bool closer(const TypingNeighbour& a, const TypingNeighbour& b) {
  return a.distance < b.distance || (a.distance == b.distance && a.star < b.star);
}

// The type, parameters and quality from the neighbours, weighted by 1 / distance.
void takeFromNeighbours(const ReferenceLibrary& library, TypingResult& result) {
  std::vector<std::pair<double, double>> code, lum, teff, logg, feh;
  std::vector<double> weight;
  for (const TypingNeighbour& n : result.nearest) {
    const ReferenceStar& star = library.stars[n.star];
    double w = 1.0 / std::max(n.distance, 1e-12);
    weight.push_back(w);
    if (std::isfinite(star.mk.spectralCode)) code.push_back({star.mk.spectralCode, w});
    if (star.mk.luminosity > 0) lum.push_back({star.mk.luminosity, w});
    if (std::isfinite(star.teffK)) teff.push_back({star.teffK, w});
    if (std::isfinite(star.logg)) logg.push_back({star.logg, w});
    if (std::isfinite(star.feh)) feh.push_back({star.feh, w});
  }
  result.mk.spectralCode = weightedMedian(code);
  result.mk.luminosity = lum.empty() ? 0.0 : weightedMedian(lum);
  result.teffK = weightedMedian(teff);
  result.logg = weightedMedian(logg);
  result.feh = weightedMedian(feh);
  double agree = 0.0, total = 0.0;
  for (std::size_t i = 0; i < result.nearest.size(); ++i) {
    const MkType& mk = library.stars[result.nearest[i].star].mk;
    total += weight[i];
    bool sameGroup = result.mk.luminosity == 0 || mk.luminosity == 0 ||
                     luminosityGroup(mk.luminosity) == luminosityGroup(result.mk.luminosity);
    if (std::fabs(mk.spectralCode - result.mk.spectralCode) <= 1.0 && sameGroup) agree += weight[i];
  }
  result.quality = total > 0.0 ? agree / total : 0.0;
}

}  // namespace

const std::vector<float>& featureWeights() {
  static const std::vector<float> weights = [] {
    std::vector<float> w(kTypingPixels, 1.0f);
    for (int i = 0; i < kTypingPixels; ++i) {
      double lambda = typingWavelength(i);
      for (const Window& window : kWindows) {
        double z = (lambda - window.centreAngstrom) / window.sigmaAngstrom;
        w[i] += static_cast<float>(3.0 * std::exp(-0.5 * z * z));
      }
    }
    return w;
  }();
  return weights;
}

TypingResult typeSpectrum(const float* wavelength, const float* flux, int count,
                          const ReferenceLibrary& library) {
  TypingResult result;
  result.reason = inputProblem(wavelength, flux, count);
  if (!result.reason.empty()) return result;
  std::vector<std::size_t> all(library.stars.size());
  std::iota(all.begin(), all.end(), std::size_t{0});
  if (all.size() < static_cast<std::size_t>(kTypingNeighbours)) {
    result.reason = "the reference library holds too few stars";
    return result;
  }
  const std::size_t startLevel = nearestLevel(library, kStartLevelAngstrom);

  // The nearest at rest and a middle resolution gives the template for the radial velocity.
  GridSpectrum atRest = prepared(wavelength, flux, count, 0.0);
  double weightSum = 0.0;
  std::vector<float> weight = weightsFor(atRest, library, weightSum);
  std::vector<TypingNeighbour> first =
      distances(atRest.value, weight, weightSum, library, startLevel, all);
  auto nearest = std::min_element(first.begin(), first.end(), closer);
  result.rvKms = crossCorrelationRvKms(
      atRest, std::vector<float>(levelSpectrum(library, startLevel, nearest->star),
                                 levelSpectrum(library, startLevel, nearest->star) + kTypingPixels));

  GridSpectrum shifted = prepared(wavelength, flux, count, result.rvKms);
  weight = weightsFor(shifted, library, weightSum);
  std::vector<TypingNeighbour> ranked =
      distances(shifted.value, weight, weightSum, library, startLevel, all);
  std::size_t keep = std::min(kShortlist, ranked.size());
  std::partial_sort(ranked.begin(), ranked.begin() + keep, ranked.end(), closer);
  std::vector<std::size_t> shortlist;
  for (std::size_t i = 0; i < keep; ++i) shortlist.push_back(ranked[i].star);

  // The resolution: each level of the library against the input as it is, and the library's own
  // against the input broadened from sharper resolutions; the one whose nearest are closest wins.
  std::vector<std::pair<double, std::size_t>> trials;  // (input FWHM, level)
  for (std::size_t l = 0; l < library.levelFwhm.size(); ++l)
    trials.push_back({library.levelFwhm[l], l});
  for (double sharper : {0.5, 1.0, 1.5, 2.0})
    if (sharper < library.fwhmAngstrom - 0.25) trials.push_back({sharper, 0});
  double bestScore = std::numeric_limits<double>::infinity();
  for (const auto& [inputFwhm, level] : trials) {
    std::vector<float> spectrum = shifted.value;
    if (inputFwhm < library.fwhmAngstrom)
      broadenSpectrum(spectrum, std::sqrt(library.fwhmAngstrom * library.fwhmAngstrom -
                                          inputFwhm * inputFwhm));
    for (int i = 0; i < kTypingPixels; ++i)
      if (!shifted.valid[i]) spectrum[i] = 0.0f;
    std::vector<TypingNeighbour> d = distances(spectrum, weight, weightSum, library, level, shortlist);
    std::partial_sort(d.begin(), d.begin() + kTypingNeighbours, d.end(), closer);
    double score = 0.0;
    for (int k = 0; k < kTypingNeighbours; ++k) score += d[k].distance;
    if (score < bestScore) {
      bestScore = score;
      result.fwhmAngstrom = inputFwhm;
      result.nearest.assign(d.begin(), d.begin() + kTypingNeighbours);
    }
  }
  for (TypingNeighbour& n : result.nearest) n.distance = std::sqrt(n.distance);
  takeFromNeighbours(library, result);
  result.type = formatMkType(result.mk);
  result.typed = std::isfinite(result.mk.spectralCode);
  if (!result.typed) result.reason = "no reference near it has a spectral type";
  return result;
}
