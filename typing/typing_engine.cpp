#include "typing/typing_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>

#include "typing/log_grid.h"
#include "typing/noise_estimate.h"
#include "typing/preparation.h"
#include "typing/reference_sums.h"
#include "typing/typing_flags.h"

namespace {

constexpr double kMinCoverageAngstrom = 200.0;
constexpr double kMaxBadShare = 0.02;        // of the samples in 3800-4610 A that may be unusable
constexpr double kMaxNoiseFloorShare = 0.25;  // that may lie at the noise floor, left out
constexpr double kStartLevelAngstrom = 4.5;  // the resolution the first nearest is sought at
constexpr std::size_t kShortlist = 100;      // references the nearest are sought among
constexpr std::size_t kTrialShortlist = 40;  // of them, compared at every resolution
constexpr int kRvRounds = 4;                 // templates chosen again at the velocity found
constexpr double kRvSettledKms = 2.0;        // the velocity has settled
constexpr double kRvEdgeKms = 18.0;          // half a sample from the search's end: at its end
constexpr int kRefineSamples = 3;            // the reach of the last velocity refinement
constexpr double kSharperTrialsAngstrom[] = {0.5, 1.0, 1.5, 2.0};
constexpr double kCoarserTrialsAngstrom[] = {8.0, 9.0, 10.5, 12.0};  // past the library's levels
constexpr std::size_t kCoarserShortlist = 20;  // references broadened for those trials
constexpr double kNoiseWeightRelative = 0.1;  // the relative noise that halves a sample's weight
constexpr double kLowSnr = 20.0;
constexpr double kFlatRms = 1e-3;             // flux over continuum this flat has no features
constexpr double kFeatureScaleAngstrom = 16.0; // smoothing before features are told from noise
constexpr double kNoiseVarianceRatio = 3.0;   // variance over the noise's: at most this, noise
constexpr double kNoiseOnlyRatio = 2.0;       // variance kept in smoothing over noise's: features
constexpr double kPartialCoverage = 0.95;     // of the grid, below which the range is partial
constexpr double kDisagreeBelow = 0.6;        // the neighbours' agreement that flags them
constexpr double kSparseNear = 2.0;           // subclasses around the type counted as near
constexpr int kSparseBelow = 8;               // fewer near references than this: sparse
constexpr double kEmissionExcess = 0.08;      // over the fitted reference, flux over continuum

struct Window {
  double centreAngstrom;
  double sigmaAngstrom;
};

constexpr Window kWindows[] = {
    {3933.7, 4},   {3968.5, 4},  {3970.1, 8},   {4101.7, 12}, {4340.5, 12}, {3889.0, 6},
    {4026.2, 3},   {4143.8, 2},  {4387.9, 2},   {4471.5, 3},  {4199.8, 2},  {4541.6, 2},
    {4481.2, 2},   {4305.0, 12}, {4045.8, 2},   {4325.8, 2},  {4383.5, 2},  {4226.7, 2.5},
    {4077.7, 2},   {4215.5, 2},  {4175.0, 4},   {4185.0, 30}, {4584.0, 8},  {4064.0, 1.5},
    {4071.7, 1.5}, {4250.0, 3},  {4274.8, 1.5}, {4290.0, 2},  {4030.5, 2}};

// The weighted sums of one reference (r) against the prepared spectrum (s), as crossSums makes
// them for many: of w r, w r^2 and w r s.
void referenceSums(const float* spectrum, const float* weight, const float* reference,
                   double sums[3]) {
  const CrossSums r = crossSums({reference}, spectrum, weight).front();
  sums[0] = r.wr;
  sums[1] = r.wrr;
  sums[2] = r.wrs;
}

// The spectrum's own weighted sums (less 1, as in CrossSums): of w, w s and w s^2.
struct SpectrumSums {
  double w = 0.0;   // sum of the weights
  double s = 0.0;   // of w (s - 1)
  double ss = 0.0;  // of w (s - 1)^2
};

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

// How a reference is laid over the spectrum before they are compared.
enum class Overlay {
  asItIs,  // as it is: the line depths count, so resolutions can be told apart
  fitted,  // as a + b x reference (b at least 0): the offset takes up where the two continua
           // were placed, the scale how deep the lines came out (resolution, S/N, instrument)
};

// The weighted mean square difference of the spectrum and a reference laid over it, from the
// spectrum's own sums and the reference's cross sums with it.
double distanceTo(const SpectrumSums& own, const CrossSums& r, Overlay overlay) {
  if (overlay == Overlay::asItIs) return std::max(own.ss - 2.0 * r.wrs + r.wrr, 0.0) / own.w;
  double varR = r.wrr - r.wr * r.wr / own.w;
  double cov = r.wrs - own.s * r.wr / own.w;
  double varS = own.ss - own.s * own.s / own.w;
  double residual = varR > 0.0 && cov > 0.0 ? varS - cov * cov / varR : varS;
  return std::max(residual, 0.0) / own.w;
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

// The weighted standard deviation of values about their weighted mean; 0 for fewer than two.
double weightedSpread(const std::vector<std::pair<double, double>>& valueWeight) {
  if (valueWeight.size() < 2) return 0.0;
  double total = 0.0, mean = 0.0;
  for (const auto& [v, w] : valueWeight) {
    total += w;
    mean += w * v;
  }
  mean /= total;
  double squares = 0.0;
  for (const auto& [v, w] : valueWeight) squares += w * (v - mean) * (v - mean);
  return std::sqrt(squares / total);
}

struct InputCheck {
  std::string reason;       // why the input cannot be typed; empty when it can
  int noiseFloorPoints = 0;  // non-positive points of a faint stretch, left out
};

// Checks the points that fall in 3800-4610 A. Non-positive flux is a fault, except where a
// stretch lies at the noise floor (the blue of a cool star): those points are left out.
InputCheck checkInput(const float* wavelength, const float* flux, int count) {
  InputCheck check;
  if (count < 2) {
    check.reason = "fewer than two points";
    return check;
  }
  for (int i = 1; i < count; ++i)
    if (!(wavelength[i] > wavelength[i - 1])) {
      check.reason = "wavelengths do not ascend";
      return check;
    }
  int inRange = 0, notFinite = 0, notPositive = 0;
  double first = 0.0, last = 0.0;
  for (int i = 0; i < count; ++i) {
    if (wavelength[i] < kTypingStartAngstrom || wavelength[i] > kTypingEndAngstrom) continue;
    if (inRange == 0) first = wavelength[i];
    last = wavelength[i];
    ++inRange;
    if (!std::isfinite(flux[i]))
      ++notFinite;
    else if (!(flux[i] > 0.0f) && isNoiseFloorSample(flux, count, i))
      ++check.noiseFloorPoints;
    else if (!(flux[i] > 0.0f))
      ++notPositive;
  }
  char text[200];
  if (inRange == 0) {
    check.reason = "does not overlap 3800-4610 A";
  } else if (notFinite > kMaxBadShare * inRange) {
    check.reason = "has NaN or infinite flux in 3800-4610 A";
  } else if (notPositive + check.noiseFloorPoints == inRange) {
    check.reason = "has no positive flux in 3800-4610 A";
  } else if (notPositive > kMaxBadShare * inRange ||
             check.noiseFloorPoints > kMaxNoiseFloorShare * inRange) {
    std::snprintf(text, sizeof text,
                  "has zero or negative flux at %d of its %d points in 3800-4610 A",
                  notPositive + check.noiseFloorPoints, inRange);
    check.reason = text;
  } else if (last - first < kMinCoverageAngstrom) {
    std::snprintf(text, sizeof text, "covers only %.0f A of 3800-4610 A (at least %.0f needed)",
                  last - first, kMinCoverageAngstrom);
    check.reason = text;
  }
  return check;
}

// The input prepared at a radial velocity: on the grid, divided by its continuum.
GridSpectrum prepared(const float* wavelength, const float* flux, int count, double rvKms) {
  GridSpectrum spectrum = resampleToGrid(wavelength, flux, count, rvKms);
  divideByContinuum(spectrum);
  return spectrum;
}

// The sample weights for this spectrum: the feature weights times the library's learned ones,
// lowered where the spectrum is noisy (as 1 / (1 + (noise / kNoiseWeightRelative)^2), so only a
// stretch far noisier than the rest counts less), 0 where it is not valid.
std::vector<float> weightsFor(const GridSpectrum& spectrum, const ReferenceLibrary& library,
                              const std::vector<float>& relativeNoise) {
  std::vector<float> weight(featureWeights());
  for (int i = 0; i < kTypingPixels; ++i) {
    double noise = relativeNoise[i] / kNoiseWeightRelative;
    weight[i] *= static_cast<float>(library.sampleWeights[i] / (1.0 + noise * noise));
    if (!spectrum.valid[i]) weight[i] = 0.0f;
  }
  return weight;
}

// Distances of `spectrum` to the references in `candidates`, each reference's values given by
// spectrumOf(star).
template <class SpectrumOf>
std::vector<TypingNeighbour> distances(const std::vector<float>& spectrum,
                                       const std::vector<float>& weight,
                                       const std::vector<std::size_t>& candidates,
                                       SpectrumOf spectrumOf, Overlay overlay) {
  const SpectrumSums own = spectrumSums(spectrum, weight);
  std::vector<const float*> references;
  references.reserve(candidates.size());
  for (std::size_t s : candidates) references.push_back(spectrumOf(s));
  const std::vector<CrossSums> sums = crossSums(references, spectrum.data(), weight.data());
  std::vector<TypingNeighbour> out;
  out.reserve(candidates.size());
  for (std::size_t k = 0; k < candidates.size(); ++k)
    out.push_back({candidates[k], distanceTo(own, sums[k], overlay)});
  return out;
}

bool closer(const TypingNeighbour& a, const TypingNeighbour& b) {
  return a.distance < b.distance || (a.distance == b.distance && a.star < b.star);
}

// The first `count` of `d`, closest first (all of them when there are fewer).
std::vector<TypingNeighbour> closest(std::vector<TypingNeighbour> d, std::size_t count) {
  count = std::min(count, d.size());
  std::partial_sort(d.begin(), d.begin() + static_cast<long>(count), d.end(), closer);
  d.resize(count);
  return d;
}

// The velocity `rvKms` and a further shift `moreKms` found at it, as one velocity.
double composedRvKms(double rvKms, double moreKms) {
  return ((1.0 + rvKms / kSpeedOfLightKms) * (1.0 + moreKms / kSpeedOfLightKms) - 1.0) *
         kSpeedOfLightKms;
}

// The weighted mean of noise^2 over the samples: what the noise adds to a distance.
double noiseVariance(const std::vector<float>& noise, const std::vector<float>& weight) {
  double sum = 0.0, total = 0.0;
  for (int i = 0; i < kTypingPixels; ++i) {
    sum += weight[i] * static_cast<double>(noise[i]) * noise[i];
    total += weight[i];
  }
  return total > 0.0 ? sum / total : 0.0;
}

// The type, parameters, their spreads and the neighbours' agreement, weighted by 1 / distance.
void takeFromNeighbours(const ReferenceLibrary& library, TypingResult& result) {
  std::vector<std::pair<double, double>> code, lum, teff, lnTeff, logg, feh;
  std::vector<double> weight;
  for (const TypingNeighbour& n : result.nearest) {
    const ReferenceStar& star = library.stars[n.star];
    double w = 1.0 / std::max(n.distance, 1e-12);
    weight.push_back(w);
    if (std::isfinite(star.mk.spectralCode)) code.push_back({star.mk.spectralCode, w});
    if (star.mk.luminosity > 0) lum.push_back({star.mk.luminosity, w});
    if (std::isfinite(star.teffK) && star.teffK > 0) {
      teff.push_back({star.teffK, w});
      lnTeff.push_back({std::log(star.teffK), w});
    }
    if (std::isfinite(star.logg)) logg.push_back({star.logg, w});
    if (std::isfinite(star.feh)) feh.push_back({star.feh, w});
  }
  result.mk.spectralCode = weightedMedian(code);
  result.mk.luminosity = lum.empty() ? 0.0 : weightedMedian(lum);
  result.teffK = weightedMedian(teff);
  result.logg = weightedMedian(logg);
  result.feh = weightedMedian(feh);
  result.evidence.codeSpread = weightedSpread(code);
  result.spread.lnTeff = weightedSpread(lnTeff);
  result.spread.logg = weightedSpread(logg);
  result.spread.feh = weightedSpread(feh);
  double agree = 0.0, total = 0.0;
  for (std::size_t i = 0; i < result.nearest.size(); ++i) {
    const MkType& mk = library.stars[result.nearest[i].star].mk;
    total += weight[i];
    bool sameGroup = result.mk.luminosity == 0 || mk.luminosity == 0 ||
                     luminosityGroup(mk.luminosity) == luminosityGroup(result.mk.luminosity);
    if (std::fabs(mk.spectralCode - result.mk.spectralCode) <= 1.0 && sameGroup) agree += weight[i];
  }
  result.evidence.agreement = total > 0.0 ? agree / total : 0.0;
}

// How many references (of those used) lie within kSparseNear subclasses of the type and in its
// luminosity group.
int referencesNear(const ReferenceLibrary& library, const std::vector<char>& used,
                   const MkType& type) {
  int near = 0;
  for (std::size_t s = 0; s < library.stars.size(); ++s) {
    const MkType& mk = library.stars[s].mk;
    if (!used[s] || !(std::fabs(mk.spectralCode - type.spectralCode) <= kSparseNear)) continue;
    if (type.luminosity > 0 && mk.luminosity > 0 &&
        luminosityGroup(mk.luminosity) != luminosityGroup(type.luminosity))
      continue;
    ++near;
  }
  return near;
}

// The first grid sample at or above `angstrom` (beyond the grid's ends when it lies outside).
int gridIndexAbove(double angstrom) {
  return static_cast<int>(std::ceil(std::log(angstrom / kTypingStartAngstrom) / kTypingLnStep));
}

// The reference laid over the spectrum as a + b x reference (both less 1, b at least 0).
struct OverlayFit {
  double offset;  // a
  double scale;   // b
};

OverlayFit overlayFit(const std::vector<float>& spectrum, const std::vector<float>& weight,
                      const float* reference) {
  const SpectrumSums own = spectrumSums(spectrum, weight);
  double r[3];
  referenceSums(spectrum.data(), weight.data(), reference, r);
  double varR = r[1] - r[0] * r[0] / own.w;
  double b = varR > 0.0 ? std::max((r[2] - own.s * r[0] / own.w) / varR, 0.0) : 0.0;
  return {(own.s - b * r[0]) / own.w, b};
}

// Whether the spectrum rises above the reference fitted to it (a + b x reference) in the core of
// a Balmer line or of Ca II H or K, by more than kEmissionExcess and three times its noise.
bool showsEmission(const std::vector<float>& spectrum, const std::vector<float>& weight,
                   const float* reference, const std::vector<float>& relativeNoise,
                   double fwhmAngstrom) {
  constexpr double kCores[] = {3889.0, 3933.7, 3968.5, 3970.1, 4101.7, 4340.5};
  const auto [a, b] = overlayFit(spectrum, weight, reference);
  double half = std::max(fwhmAngstrom, 1.5);
  for (double core : kCores) {
    double excess = 0.0, noise = 0.0;
    int used = 0;
    const int from = std::max(0, gridIndexAbove(core - half));
    const int to = std::min(kTypingPixels, gridIndexAbove(core + half));
    for (int i = from; i < to; ++i) {
      if (weight[i] <= 0.0f) continue;
      excess += (spectrum[i] - 1.0) - (a + b * (reference[i] - 1.0));
      noise += relativeNoise[i];
      ++used;
    }
    if (used == 0) continue;
    excess /= used;
    if (excess > kEmissionExcess && excess > 3.0 * noise / used) return true;
  }
  return false;
}

// One resolution trial: the input's FWHM, and where the references stand at it.
struct Trial {
  double inputFwhm;   // angstrom
  std::size_t level;  // the library level compared with; coarser trials broaden its top level
  bool coarser;       // one of kCoarserTrialsAngstrom
};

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
                          const ReferenceLibrary& library,
                          const std::vector<std::size_t>& leftOut) {
  TypingResult result;
  const InputCheck check = checkInput(wavelength, flux, count);
  result.reason = check.reason;
  if (!result.reason.empty()) return result;
  std::vector<char> used(library.stars.size(), 1);
  for (std::size_t s : leftOut)
    if (s < used.size()) used[s] = 0;
  std::vector<std::size_t> all;
  for (std::size_t s = 0; s < used.size(); ++s)
    if (used[s]) all.push_back(s);
  if (all.size() < static_cast<std::size_t>(kTypingNeighbours)) {
    result.reason = "the reference library holds too few stars";
    return result;
  }
  const std::size_t startLevel = nearestLevel(library, kStartLevelAngstrom);
  auto atLevel = [&](std::size_t level) {
    return [&library, level](std::size_t s) { return levelSpectrum(library, level, s); };
  };
  const std::vector<float> relativeNoise = relativeNoiseOnGrid(wavelength, flux, count);

  // The velocity: the nearest reference at rest and a middle resolution gives a first template;
  // the nearest is then chosen again at the velocity found and its shift added, until the
  // velocity settles (a template chosen at rest is biased toward rest).
  GridSpectrum shifted = prepared(wavelength, flux, count, 0.0);
  std::vector<float> weight = weightsFor(shifted, library, relativeNoise);
  std::vector<TypingNeighbour> ranked =
      distances(shifted.value, weight, all, atLevel(startLevel), Overlay::fitted);
  const std::size_t atRest = std::min_element(ranked.begin(), ranked.end(), closer)->star;
  CrossCorrelation cc = crossCorrelate(shifted, levelSpectrum(library, startLevel, atRest));
  result.rvKms = cc.rvKms;
  std::vector<std::size_t> shortlist;  // closest first
  double preparedAtKms = 0.0;
  auto prepareAt = [&](double rvKms) {
    if (rvKms == preparedAtKms) return;
    shifted = prepared(wavelength, flux, count, rvKms);
    weight = weightsFor(shifted, library, relativeNoise);
    preparedAtKms = rvKms;
  };
  bool rvSettled = false;  // a search that never settles is no velocity to trust either
  for (int round = 0; round < kRvRounds; ++round) {
    prepareAt(result.rvKms);
    if (round == 0) {
      ranked = closest(distances(shifted.value, weight, all, atLevel(startLevel), Overlay::fitted),
                       kShortlist);
      for (const TypingNeighbour& n : ranked) shortlist.push_back(n.star);
    } else {
      ranked = closest(
          distances(shifted.value, weight, shortlist, atLevel(startLevel), Overlay::fitted), 1);
    }
    cc = crossCorrelate(shifted, levelSpectrum(library, startLevel, ranked.front().star));
    rvSettled = std::fabs(cc.rvKms) < kRvSettledKms;
    if (rvSettled) break;
    result.rvKms = std::clamp(composedRvKms(result.rvKms, cc.rvKms), -kRvSearchKms, kRvSearchKms);
  }
  prepareAt(result.rvKms);
  // Noise lifts a continuum fitted to the tops, which makes the lines look shallower, as if
  // broader: the offset of the nearest reference laid over the spectrum says by how much.
  const double level = 1.0 + overlayFit(shifted.value, weight,
                                         levelSpectrum(library, startLevel, ranked.front().star))
                                 .offset;
  if (level > 0.5 && level < 1.5)
    for (float& v : shifted.value) v = static_cast<float>(v / level);
  // Noise in proportion to the flux, as the noise was measured against the flux.
  std::vector<float> noise = simulatedNoiseOnGrid(wavelength, count, result.rvKms, relativeNoise);
  for (int i = 0; i < kTypingPixels; ++i)
    noise[i] = shifted.valid[i] ? noise[i] * std::clamp(shifted.value[i], 0.0f, 1.5f) : 0.0f;
  const double inputNoise = noiseVariance(noise, weight);

  // The resolution: each level of the library against the input as it is, the library's own
  // against the input broadened from sharper resolutions, and the coarsest level broadened
  // further for coarse inputs; the one whose nearest are closest as they are wins (a fitted
  // overlay would take up the line depths that tell resolutions apart). Broadening the input
  // also smooths its noise, so each trial's distances are taken less the noise left in it.
  std::vector<Trial> trials;
  for (double sharper : kSharperTrialsAngstrom)
    if (sharper < library.fwhmAngstrom - 0.25) trials.push_back({sharper, 0, false});
  for (std::size_t l = 0; l < library.levelFwhm.size(); ++l)
    trials.push_back({library.levelFwhm[l], l, false});
  const std::size_t topLevel = library.levelFwhm.size() - 1;
  const std::vector<std::size_t> trialShortlist(
      shortlist.begin(), shortlist.begin() + static_cast<long>(std::min(kTrialShortlist, shortlist.size())));
  double bestScore = std::numeric_limits<double>::infinity();
  std::vector<float> bestSpectrum;
  Trial best = trials.front();
  std::vector<TypingNeighbour> topRanked;  // the shortlist at the top level, closest first
  for (const Trial& trial : trials) {
    std::vector<float> spectrum = shifted.value;
    double noiseLeft = inputNoise;
    if (trial.inputFwhm < library.fwhmAngstrom) {
      double kernel = std::sqrt(library.fwhmAngstrom * library.fwhmAngstrom -
                                trial.inputFwhm * trial.inputFwhm);
      broadenSpectrum(spectrum, kernel);
      std::vector<float> smoothed = noise;
      broadenSpectrum(smoothed, kernel);
      for (int i = 0; i < kTypingPixels; ++i)
        if (!shifted.valid[i]) smoothed[i] = 0.0f;
      noiseLeft = noiseVariance(smoothed, weight);
    }
    for (int i = 0; i < kTypingPixels; ++i)
      if (!shifted.valid[i]) spectrum[i] = 0.0f;
    std::vector<TypingNeighbour> d = closest(
        distances(spectrum, weight, trialShortlist, atLevel(trial.level), Overlay::asItIs),
        trial.level == topLevel ? kCoarserShortlist : kTypingNeighbours);
    double score = 0.0;
    for (int k = 0; k < kTypingNeighbours; ++k) score += d[k].distance - noiseLeft;
    if (trial.level == topLevel) topRanked = d;
    if (score < bestScore) {
      bestScore = score;
      best = trial;
      bestSpectrum = spectrum;
    }
  }
  // Coarser than the library's levels: its nearest at the top level, broadened step by step.
  std::vector<std::size_t> coarseStars;
  std::vector<std::vector<float>> coarse;  // per coarser trial, coarseStars x kTypingPixels
  if (!best.coarser && best.inputFwhm == library.levelFwhm[topLevel]) {
    for (const TypingNeighbour& n : topRanked) coarseStars.push_back(n.star);
    std::vector<std::vector<float>> current;
    for (std::size_t s : coarseStars)
      current.emplace_back(levelSpectrum(library, topLevel, s),
                           levelSpectrum(library, topLevel, s) + kTypingPixels);
    double from = library.levelFwhm[topLevel];
    std::vector<float> spectrum = shifted.value;
    for (int i = 0; i < kTypingPixels; ++i)
      if (!shifted.valid[i]) spectrum[i] = 0.0f;
    for (double to : kCoarserTrialsAngstrom) {
      if (to <= from) continue;
      std::vector<float> joined;
      for (std::vector<float>& values : current) {
        broadenSpectrum(values, std::sqrt(to * to - from * from));
        joined.insert(joined.end(), values.begin(), values.end());
      }
      from = to;
      coarse.push_back(std::move(joined));
      const std::vector<float>& levelValues = coarse.back();
      std::vector<std::size_t> positions(coarseStars.size());
      std::iota(positions.begin(), positions.end(), std::size_t{0});
      std::vector<TypingNeighbour> d = closest(
          distances(spectrum, weight, positions,
                    [&](std::size_t p) { return levelValues.data() + p * kTypingPixels; },
                    Overlay::asItIs),
          kTypingNeighbours);
      double score = 0.0;
      for (int k = 0; k < kTypingNeighbours; ++k) score += d[k].distance - inputNoise;
      if (score < bestScore) {
        bestScore = score;
        best = {to, coarse.size() - 1, true};
        bestSpectrum = spectrum;
      }
    }
  }
  result.fwhmAngstrom = best.inputFwhm;
  const bool sharpestOrCoarsest =
      best.inputFwhm <= kSharperTrialsAngstrom[0] ||
      best.inputFwhm >= kCoarserTrialsAngstrom[std::size(kCoarserTrialsAngstrom) - 1];

  // The references at the resolution found, by star.
  auto referenceOf = [&](std::size_t star) -> const float* {
    if (!best.coarser) return levelSpectrum(library, best.level, star);
    std::size_t p = static_cast<std::size_t>(
        std::find(coarseStars.begin(), coarseStars.end(), star) - coarseStars.begin());
    return coarse[best.level].data() + p * kTypingPixels;
  };
  const std::vector<std::size_t>& candidates = best.coarser ? coarseStars : shortlist;
  result.nearest = closest(distances(bestSpectrum, weight, candidates, referenceOf, Overlay::fitted),
                           kTypingNeighbours);
  result.comparedSpectrum = bestSpectrum;
  result.comparedWeight = weight;

  // A spectrum with no features has no type: flat, or white noise, which varies about as much as
  // its noise is estimated to and loses as much of that to smoothing as the noise would (broad
  // features keep theirs; narrow lines in a spectrum of low noise tell themselves by the first).
  auto varianceOf = [&](const std::vector<float>& values) {
    const SpectrumSums sums = spectrumSums(values, weight);
    return sums.w > 0.0 ? (sums.ss - sums.s * sums.s / sums.w) / sums.w : 0.0;
  };
  const double variance = varianceOf(shifted.value);
  if (!(variance > kFlatRms * kFlatRms)) {
    result.reason = "has no features to type (its flux over the continuum is flat)";
    result.nearest.clear();
    return result;
  }
  if (inputNoise > 0.0 && variance < kNoiseVarianceRatio * inputNoise) {
    std::vector<float> smoothed = shifted.value, smoothedNoise = noise;
    for (int i = 0; i < kTypingPixels; ++i)
      if (!shifted.valid[i]) smoothed[i] = 1.0f;
    broadenSpectrum(smoothed, kFeatureScaleAngstrom);
    broadenSpectrum(smoothedNoise, kFeatureScaleAngstrom);
    if (varianceOf(smoothed) <
        kNoiseOnlyRatio * variance * noiseVariance(smoothedNoise, weight) / inputNoise) {
      result.reason = "has no features to type (it is noise)";
      result.nearest.clear();
      return result;
    }
  }

  const SpectrumSums compared = spectrumSums(bestSpectrum, weight);
  const double comparedVariance = (compared.ss - compared.s * compared.s / compared.w) / compared.w;
  result.evidence.explained =
      std::max(0.0, 1.0 - result.nearest.front().distance / comparedVariance);

  // The velocity against each of the five nearest at the resolution found: their weighted
  // median refines it, their spread is part of its uncertainty.
  GridSpectrum atBest{bestSpectrum, shifted.valid};
  std::vector<std::pair<double, double>> rvs;
  for (const TypingNeighbour& n : result.nearest)
    rvs.push_back({crossCorrelate(atBest, referenceOf(n.star), kRefineSamples).rvKms,
                   1.0 / std::max(std::sqrt(n.distance), 1e-6)});
  result.rvKms = composedRvKms(result.rvKms, weightedMedian(rvs));
  result.spread.rvKms = weightedSpread(rvs);

  for (TypingNeighbour& n : result.nearest) n.distance = std::sqrt(n.distance);
  takeFromNeighbours(library, result);
  result.type = formatMkType(result.mk);
  result.typed = std::isfinite(result.mk.spectralCode);
  if (!result.typed) {
    result.reason = "no reference near it has a spectral type";
    return result;
  }

  int first = kTypingPixels, last = -1;
  for (int i = 0; i < kTypingPixels; ++i)
    if (shifted.valid[i]) {
      first = std::min(first, i);
      last = i;
    }
  result.snr = snrOf(relativeNoise, shifted.valid);
  result.evidence.snr = result.snr;
  result.evidence.coverage = last >= first ? (last - first + 1.0) / kTypingPixels : 0.0;
  result.evidence.fwhmAngstrom = result.fwhmAngstrom;
  result.evidence.nearReferences = referencesNear(library, used, result.mk);
  result.quality = calibratedQuality(result.evidence);

  const double half = typeHalfWidth(result.quality);
  result.typeLowCode = std::clamp(std::floor(2.0 * (result.mk.spectralCode - half)) / 2.0, 0.0, 69.5);
  result.typeHighCode = std::clamp(std::ceil(2.0 * (result.mk.spectralCode + half)) / 2.0, 0.0, 69.5);
  const double coverage = result.evidence.coverage;
  result.teffErrK = teffErrorK(result.teffK, result.spread.lnTeff, result.quality, coverage);
  result.loggErr = loggError(result.spread.logg, result.quality, coverage);
  result.fehErr = fehError(result.spread.feh, result.quality, coverage);
  result.rvErrKms = rvErrorKms(result.fwhmAngstrom, result.spread.rvKms, result.quality, coverage);

  if (result.snr < kLowSnr || check.noiseFloorPoints > 0) result.flags |= kFlagLowSnr;
  if (result.evidence.coverage < kPartialCoverage) result.flags |= kFlagPartialRange;
  if (sharpestOrCoarsest) result.flags |= kFlagResolutionEdge;
  if (!rvSettled || std::fabs(result.rvKms) >= kRvSearchKms - kRvEdgeKms)
    result.flags |= kFlagRvEdge;
  if (result.evidence.agreement < kDisagreeBelow) result.flags |= kFlagNeighboursDisagree;
  if (result.evidence.nearReferences < kSparseBelow) result.flags |= kFlagSparseClass;
  if (showsEmission(bestSpectrum, weight, referenceOf(result.nearest.front().star), relativeNoise,
                    result.fwhmAngstrom))
    result.flags |= kFlagEmission;
  return result;
}
