#include "typing/typing_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <numeric>
#include <utility>

#include "typing/log_grid.h"
#include "typing/nearest_references.h"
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

// A line or band that classifies, weighted in the distance as a Gaussian window.
struct FeatureWindow {
  const char* line;       // what lies there
  double centreAngstrom;  // the window's centre, air
  double sigmaAngstrom;   // its Gaussian's standard deviation
};

constexpr FeatureWindow kFeatureWindows[] = {
    {"Ca II K", 3933.7, 4},
    {"Ca II H", 3968.5, 4},
    {"H epsilon", 3970.1, 8},
    {"H delta", 4101.7, 12},
    {"H gamma", 4340.5, 12},
    {"H zeta", 3889.0, 6},
    {"He I 4026", 4026.2, 3},
    {"He I 4144", 4143.8, 2},
    {"He I 4388", 4387.9, 2},
    {"He I 4471", 4471.5, 3},
    {"He II 4200", 4199.8, 2},
    {"He II 4542", 4541.6, 2},
    {"Mg II 4481", 4481.2, 2},
    {"G band", 4305.0, 12},
    {"Fe I 4046", 4045.8, 2},
    {"Fe I 4325", 4325.8, 2},
    {"Fe I 4384", 4383.5, 2},
    {"Ca I 4227", 4226.7, 2.5},
    {"Sr II 4077", 4077.7, 2},
    {"Sr II 4216", 4215.5, 2},
    {"Fe II / Ti II 4172-4178", 4175.0, 4},
    {"CN band below 4216", 4185.0, 30},
    {"TiO 4584", 4584.0, 8},
    {"Fe I 4064", 4064.0, 1.5},
    {"Fe I 4072", 4071.7, 1.5},
    {"Fe I 4250", 4250.0, 3},
    {"Cr I 4275", 4274.8, 1.5},
    {"Cr I 4290", 4290.0, 2},
    {"Mn I 4030", 4030.5, 2},
};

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

// The references of `candidates` by spectrumOf(star).
template <class SpectrumOf>
std::vector<const float*> referencesOf(const std::vector<std::size_t>& candidates,
                                       SpectrumOf spectrumOf) {
  std::vector<const float*> references;
  references.reserve(candidates.size());
  for (std::size_t s : candidates) references.push_back(spectrumOf(s));
  return references;
}

// Distances of `spectrum` to the references in `candidates`, each reference's values given by
// spectrumOf(star).
template <class SpectrumOf>
std::vector<TypingNeighbour> distances(const std::vector<float>& spectrum,
                                       const std::vector<float>& weight,
                                       const std::vector<std::size_t>& candidates,
                                       SpectrumOf spectrumOf, Overlay overlay) {
  return referenceDistances(inputSums(spectrum, weight), candidates,
                            referencesOf(candidates, spectrumOf), overlay);
}

// The `count` nearest of them to the input of `sums`, closest first: closest(distances(...),
// count).
template <class SpectrumOf>
std::vector<TypingNeighbour> nearest(const InputSums& sums,
                                     const std::vector<std::size_t>& candidates,
                                     SpectrumOf spectrumOf, Overlay overlay, std::size_t count) {
  return nearestReferences(sums, candidates, referencesOf(candidates, spectrumOf), overlay,
                           count);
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
    total += weight[i];
    if (likeTyped(library.stars[result.nearest[i].star].mk, result.mk)) agree += weight[i];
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
    if (used[s] && std::fabs(mk.spectralCode - type.spectralCode) <= kSparseNear &&
        sameLuminosityGroup(mk, type))
      ++near;
  }
  return near;
}

// The reference laid over the spectrum as a + b x reference (both less 1, b at least 0).
struct OverlayFit {
  double offset;  // a
  double scale;   // b
};

// The least-squares overlay of `reference` on `spectrum` under `weight`, from the same sums the
// distances are made of.
OverlayFit overlayFit(const std::vector<float>& spectrum, const std::vector<float>& weight,
                      const float* reference) {
  const SpectrumSums own = spectrumSums(spectrum, weight);
  const CrossSums r = crossSums({reference}, spectrum.data(), weight.data()).front();
  double varR = r.wrr - r.wr * r.wr / own.w;
  double b = varR > 0.0 ? std::max((r.wrs - own.s * r.wr / own.w) / varR, 0.0) : 0.0;
  return {(own.s - b * r.wr) / own.w, b};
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
    const int from = std::max(0, typingSampleAbove(core - half));
    const int to = std::min(kTypingPixels, typingSampleAbove(core + half));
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

// The input spectrum as handed over.
struct InputPoints {
  const float* wavelength;  // angstrom, ascending
  const float* flux;        // in any units
  int count;                // points
};

// The stars a typing may use: those of the library less the ones left out.
struct UsableStars {
  std::vector<char> used;        // per library star: 1 when it may be used
  std::vector<std::size_t> all;  // the indices of those, ascending
};

// The library's stars less those listed in `leftOut` (indices beyond the library are ignored).
UsableStars usableStars(const ReferenceLibrary& library, const std::vector<std::size_t>& leftOut) {
  UsableStars stars{std::vector<char>(library.stars.size(), 1), {}};
  for (std::size_t s : leftOut)
    if (s < stars.used.size()) stars.used[s] = 0;
  for (std::size_t s = 0; s < stars.used.size(); ++s)
    if (stars.used[s]) stars.all.push_back(s);
  return stars;
}

// The library's spectra at one level, by star, for `distances`.
auto atLevel(const ReferenceLibrary& library, std::size_t level) {
  return [&library, level](std::size_t s) { return levelSpectrum(library, level, s); };
}

// The input as it is compared: prepared at a velocity, with its sample weights there.
struct ShiftedInput {
  GridSpectrum spectrum;      // on the grid at rest, over its continuum
  std::vector<float> weight;  // the sample weights for that spectrum
  double atKms = 0.0;         // the velocity it was prepared at, km/s
};

// The input prepared at `rvKms`, with its weights.
ShiftedInput shiftedInput(const InputPoints& input, const ReferenceLibrary& library,
                          const std::vector<float>& relativeNoise, double rvKms) {
  ShiftedInput shifted;
  shifted.spectrum = prepared(input.wavelength, input.flux, input.count, rvKms);
  shifted.weight = weightsFor(shifted.spectrum, library, relativeNoise);
  shifted.atKms = rvKms;
  return shifted;
}

// Prepares `shifted` again at `rvKms`, unless it already is at that velocity.
void moveTo(ShiftedInput& shifted, const InputPoints& input, const ReferenceLibrary& library,
            const std::vector<float>& relativeNoise, double rvKms) {
  if (rvKms != shifted.atKms) shifted = shiftedInput(input, library, relativeNoise, rvKms);
}

// What the velocity search found.
struct VelocityFound {
  double rvKms = 0.0;                  // the velocity, km/s
  bool settled = false;                // the last shift left was below kRvSettledKms
  std::vector<std::size_t> shortlist;  // the kShortlist nearest at the start level, closest first
  std::size_t templateStar = 0;        // the template of the last round
};

// The velocity: the nearest reference at rest and a middle resolution gives a first template;
// the nearest is then chosen again at the velocity found and its shift added, until the
// velocity settles (a template chosen at rest is biased toward rest). `shifted` comes in at
// rest and leaves prepared at the velocity found.
VelocityFound findVelocity(const InputPoints& input, const ReferenceLibrary& library,
                           const std::vector<float>& relativeNoise,
                           const std::vector<std::size_t>& all, std::size_t startLevel,
                           ShiftedInput& shifted) {
  VelocityFound found;
  std::vector<TypingNeighbour> ranked =
      nearest(inputSums(shifted.spectrum.value, shifted.weight), all,
              atLevel(library, startLevel), Overlay::fitted, 1);
  const std::size_t atRest = ranked.front().star;
  CrossCorrelation cc =
      crossCorrelate(shifted.spectrum, levelSpectrum(library, startLevel, atRest));
  found.rvKms = cc.rvKms;
  for (int round = 0; round < kRvRounds; ++round) {
    moveTo(shifted, input, library, relativeNoise, found.rvKms);
    const std::vector<std::size_t>& among = round == 0 ? all : found.shortlist;
    ranked = nearest(inputSums(shifted.spectrum.value, shifted.weight), among,
                     atLevel(library, startLevel), Overlay::fitted, round == 0 ? kShortlist : 1);
    if (round == 0)
      for (const TypingNeighbour& n : ranked) found.shortlist.push_back(n.star);
    cc = crossCorrelate(shifted.spectrum, levelSpectrum(library, startLevel, ranked.front().star));
    found.settled = std::fabs(cc.rvKms) < kRvSettledKms;
    if (found.settled) break;
    found.rvKms = std::clamp(composedRvKms(found.rvKms, cc.rvKms), -kRvSearchKms, kRvSearchKms);
  }
  found.templateStar = ranked.front().star;
  moveTo(shifted, input, library, relativeNoise, found.rvKms);
  return found;
}

// Noise lifts a continuum fitted to the tops, which makes the lines look shallower, as if
// broader: the offset of the template laid over the spectrum says by how much, and the
// spectrum is divided by that level.
void undoNoiseLift(ShiftedInput& shifted, const float* reference) {
  const double level = 1.0 + overlayFit(shifted.spectrum.value, shifted.weight, reference).offset;
  if (level > 0.5 && level < 1.5)
    for (float& v : shifted.spectrum.value) v = static_cast<float>(v / level);
}

// Noise simulated on the grid at `rvKms`, in proportion to the prepared flux (as the noise was
// measured against the flux); 0 where the spectrum is not valid.
std::vector<float> noiseOnGrid(const InputPoints& input, double rvKms,
                               const std::vector<float>& relativeNoise,
                               const GridSpectrum& spectrum) {
  std::vector<float> noise =
      simulatedNoiseOnGrid(input.wavelength, input.count, rvKms, relativeNoise);
  for (int i = 0; i < kTypingPixels; ++i)
    noise[i] = spectrum.valid[i] ? noise[i] * std::clamp(spectrum.value[i], 0.0f, 1.5f) : 0.0f;
  return noise;
}

// `values` with the samples that are not valid set to 0.
std::vector<float> zeroedWhereInvalid(std::vector<float> values, const std::vector<char>& valid) {
  for (int i = 0; i < kTypingPixels; ++i)
    if (!valid[i]) values[i] = 0.0f;
  return values;
}

// The input as one trial compares it: at the trial's resolution, and, for the references of the
// library coarser than that, broadened to each of their resolutions (made when first asked for),
// so that a reference is never sharpened: the coarser side is the one broadened.
struct ComparedInput {
  double fwhm = 0.0;           // the resolution `spectrum` stands for, angstrom
  std::vector<float> spectrum;  // at fwhm, 0 where the input has no sample
  std::shared_ptr<const InputSums> sums;  // of spectrum under the input's weights
  double noiseLeft = 0.0;       // the noise variance left in it
  // For the library's groups of coarser references (empty for a library of one resolution):
  std::vector<float> unzeroed;  // spectrum before its invalid samples were set to 0
  std::vector<float> noise;     // the noise simulated at fwhm, 0 where not valid
  std::vector<std::vector<float>> byGroup;  // per group, the input at its resolution once made
  std::vector<double> noiseByGroup;         // per group, the noise left in that
};

// The input's spectrum under its weights as the distances take it, shared by the trials that
// compare it as it is.
std::shared_ptr<const InputSums> sharedSums(const std::vector<float>& spectrum,
                                            const std::vector<float>& weight) {
  return std::make_shared<const InputSums>(inputSums(spectrum, weight));
}

// The input of a trial at `fwhm`, from its spectrum there before the invalid samples are set to
// 0, and the noise simulated at it; `sums` those of the spectrum with its invalid samples 0
// under `weight`, when made already (else null).
ComparedInput comparedInput(const ReferenceLibrary& library, std::vector<float> spectrum,
                            std::vector<float> noise, double noiseLeft, double fwhm,
                            const std::vector<char>& valid, const std::vector<float>& weight,
                            std::shared_ptr<const InputSums> sums) {
  ComparedInput in;
  in.fwhm = fwhm;
  in.noiseLeft = noiseLeft;
  const bool coarserGroups = !library.groupFwhm.empty() && library.groupFwhm.back() > fwhm;
  if (coarserGroups) {
    in.unzeroed = spectrum;
    in.noise = std::move(noise);
    in.byGroup.resize(library.groupFwhm.size());
    in.noiseByGroup.resize(library.groupFwhm.size());
  }
  in.spectrum = zeroedWhereInvalid(std::move(spectrum), valid);
  in.sums = sums != nullptr ? std::move(sums) : sharedSums(in.spectrum, weight);
  return in;
}

// The group whose input star `star` is compared with; -1 for the trial's own, and always when
// the trial has no coarser groups (`star` is then not looked at).
int groupFor(const ReferenceLibrary& library, const ComparedInput& in, std::size_t star) {
  if (in.byGroup.empty()) return -1;
  const int group = library.starGroup[star];
  return group >= 0 && library.groupFwhm[group] > in.fwhm ? group : -1;
}

// The input star `star` is compared with, made at its group's resolution when first asked for.
const std::vector<float>& inputFor(const ReferenceLibrary& library, ComparedInput& in,
                                   std::size_t star, const std::vector<char>& valid,
                                   const std::vector<float>& weight) {
  const int group = groupFor(library, in, star);
  if (group < 0) return in.spectrum;
  std::vector<float>& made = in.byGroup[group];
  if (made.empty()) {
    const double to = library.groupFwhm[group];
    const double kernel = std::sqrt(to * to - in.fwhm * in.fwhm);
    made = in.unzeroed;
    broadenSpectrum(made, kernel);
    made = zeroedWhereInvalid(std::move(made), valid);
    std::vector<float> noise = in.noise;
    broadenSpectrum(noise, kernel);
    in.noiseByGroup[group] = noiseVariance(zeroedWhereInvalid(std::move(noise), valid), weight);
  }
  return made;
}

// The noise variance left in the input star `star` is compared with (inputFor made it).
double noiseLeftFor(const ReferenceLibrary& library, const ComparedInput& in, std::size_t star) {
  const int group = groupFor(library, in, star);
  return group < 0 ? in.noiseLeft : in.noiseByGroup[group];
}

// Broadened spectra differ less, so distances to a group of coarser references come out
// smaller than the trial's own: the ratio that puts them on the trial's scale, from the trial's
// own nearest (`own`) compared at the group's resolution too (`input` is the input there). 1
// when there are none; never below 1.
double distanceRatio(const ReferenceLibrary& library, const std::vector<TypingNeighbour>& own,
                     const std::vector<float>& input, const std::vector<float>& weight, int group,
                     Overlay overlay) {
  std::vector<std::size_t> stars;
  for (const TypingNeighbour& n : own) stars.push_back(n.star);
  const std::vector<TypingNeighbour> there =
      distances(input, weight, stars,
                atLevel(library, nearestLevel(library, library.groupFwhm[group])), overlay);
  std::vector<std::pair<double, double>> ratios;
  for (std::size_t k = 0; k < own.size(); ++k)
    if (there[k].distance > 0.0) ratios.push_back({own[k].distance / there[k].distance, 1.0});
  return ratios.empty() ? 1.0 : std::max(weightedMedian(ratios), 1.0);
}

// Distances of the input to the references in `candidates`, each against the input at its
// resolution (inputFor) and put on the trial's scale (distanceRatio), in the order of
// `candidates`.
template <class SpectrumOf>
std::vector<TypingNeighbour> comparedDistances(const ReferenceLibrary& library, ComparedInput& in,
                                               const std::vector<char>& valid,
                                               const std::vector<float>& weight,
                                               const std::vector<std::size_t>& candidates,
                                               SpectrumOf spectrumOf, Overlay overlay) {
  if (in.byGroup.empty()) return distances(in.spectrum, weight, candidates, spectrumOf, overlay);
  std::vector<TypingNeighbour> out(candidates.size());
  std::vector<TypingNeighbour> own;  // the trial's own references, nearest first
  for (int group = -1; group < static_cast<int>(library.groupFwhm.size()); ++group) {
    std::vector<std::size_t> part, positions;
    for (std::size_t k = 0; k < candidates.size(); ++k)
      if (groupFor(library, in, candidates[k]) == group) {
        part.push_back(candidates[k]);
        positions.push_back(k);
      }
    if (part.empty()) continue;
    const std::vector<float>& input = inputFor(library, in, part.front(), valid, weight);
    std::vector<TypingNeighbour> d = distances(input, weight, part, spectrumOf, overlay);
    if (group < 0) {
      own = closest(d, kTypingNeighbours);
    } else {
      const double ratio = distanceRatio(library, own, input, weight, group, overlay);
      for (TypingNeighbour& n : d) n.distance *= ratio;
    }
    for (std::size_t k = 0; k < part.size(); ++k) out[positions[k]] = d[k];
  }
  return out;
}

// The `count` nearest of them, closest first: closest(comparedDistances(...), count).
template <class SpectrumOf>
std::vector<TypingNeighbour> comparedNearest(const ReferenceLibrary& library, ComparedInput& in,
                                             const std::vector<char>& valid,
                                             const std::vector<float>& weight,
                                             const std::vector<std::size_t>& candidates,
                                             SpectrumOf spectrumOf, Overlay overlay,
                                             std::size_t count) {
  if (in.byGroup.empty()) return nearest(*in.sums, candidates, spectrumOf, overlay, count);
  return closest(
      comparedDistances(library, in, valid, weight, candidates, spectrumOf, overlay), count);
}

// The resolution trials' winner so far, and the references to compare at it.
struct ResolutionFound {
  Trial best{};                                            // the winning trial
  double score = std::numeric_limits<double>::infinity();  // its distances less the noise
  ComparedInput compared;                                  // the input as the winner compared it
  std::vector<TypingNeighbour> topRanked;  // the shortlist at the top level, closest first
  std::vector<std::size_t> coarseStars;    // the references broadened for coarser trials
  std::vector<std::vector<float>> coarse;  // per coarser trial, coarseStars x kTypingPixels
  std::shared_ptr<const InputSums> asItIs;  // the sums of the input as it is, 0 where invalid
};

// A trial's score: the distances of its kTypingNeighbours nearest, each less the noise left in
// the input it was compared with.
double trialScore(const ReferenceLibrary& library, const std::vector<TypingNeighbour>& nearest,
                  const ComparedInput& in) {
  double score = 0.0;
  for (int k = 0; k < kTypingNeighbours; ++k)
    score += nearest[k].distance - noiseLeftFor(library, in, nearest[k].star);
  return score;
}

// Takes the trial as the winner when it scores lower than the winner so far.
void considerTrial(ResolutionFound& found, const Trial& trial, double score,
                   ComparedInput& compared) {
  if (score < found.score) {
    found.score = score;
    found.best = trial;
    found.compared = std::move(compared);
  }
}

// The trials at the library's levels: each level against the input as it is, and the library's
// own against the input broadened from sharper resolutions; the one whose nearest are closest
// as they are wins (a fitted overlay would take up the line depths that tell resolutions
// apart). Broadening the input also smooths its noise, so each trial's distances are taken less
// the noise left in it.
ResolutionFound libraryTrials(const ShiftedInput& shifted, const std::vector<float>& noise,
                              double inputNoise, const ReferenceLibrary& library,
                              const std::vector<std::size_t>& shortlist) {
  std::vector<Trial> trials;
  for (double sharper : kSharperTrialsAngstrom)
    if (sharper < library.fwhmAngstrom - 0.25) trials.push_back({sharper, 0, false});
  for (std::size_t l = 0; l < library.levelFwhm.size(); ++l)
    trials.push_back({library.levelFwhm[l], l, false});
  const std::size_t topLevel = library.levelFwhm.size() - 1;
  const std::vector<std::size_t> trialShortlist(
      shortlist.begin(),
      shortlist.begin() + static_cast<long>(std::min(kTrialShortlist, shortlist.size())));
  const std::vector<char>& valid = shifted.spectrum.valid;
  ResolutionFound found;
  found.best = trials.front();
  found.asItIs = sharedSums(zeroedWhereInvalid(shifted.spectrum.value, valid), shifted.weight);
  for (const Trial& trial : trials) {
    std::vector<float> spectrum = shifted.spectrum.value;
    std::vector<float> trialNoise;
    double noiseLeft = inputNoise, comparedAt = trial.inputFwhm;
    std::shared_ptr<const InputSums> sums = found.asItIs;
    if (trial.inputFwhm < library.fwhmAngstrom) {
      double kernel = std::sqrt(library.fwhmAngstrom * library.fwhmAngstrom -
                                trial.inputFwhm * trial.inputFwhm);
      broadenSpectrum(spectrum, kernel);
      std::vector<float> smoothed = noise;
      broadenSpectrum(smoothed, kernel);
      smoothed = zeroedWhereInvalid(std::move(smoothed), valid);
      noiseLeft = noiseVariance(smoothed, shifted.weight);
      trialNoise = std::move(smoothed);
      comparedAt = library.fwhmAngstrom;
      sums = nullptr;
    } else if (!library.groupFwhm.empty()) {
      trialNoise = noise;
    }
    ComparedInput compared =
        comparedInput(library, std::move(spectrum), std::move(trialNoise), noiseLeft, comparedAt,
                      valid, shifted.weight, std::move(sums));
    std::vector<TypingNeighbour> d =
        comparedNearest(library, compared, valid, shifted.weight, trialShortlist,
                        atLevel(library, trial.level), Overlay::asItIs,
                        trial.level == topLevel ? kCoarserShortlist : kTypingNeighbours);
    if (trial.level == topLevel) found.topRanked = d;
    considerTrial(found, trial, trialScore(library, d, compared), compared);
  }
  return found;
}

// Coarser than the library's levels: when its top level wins, its nearest there are broadened
// step by step to each of kCoarserTrialsAngstrom and compared with the input as it is.
void coarserTrials(const ShiftedInput& shifted, double inputNoise, const ReferenceLibrary& library,
                   ResolutionFound& found) {
  const std::size_t topLevel = library.levelFwhm.size() - 1;
  if (found.best.coarser || found.best.inputFwhm != library.levelFwhm[topLevel]) return;
  for (const TypingNeighbour& n : found.topRanked) found.coarseStars.push_back(n.star);
  std::vector<std::vector<float>> current;
  for (std::size_t s : found.coarseStars)
    current.emplace_back(levelSpectrum(library, topLevel, s),
                         levelSpectrum(library, topLevel, s) + kTypingPixels);
  std::vector<std::size_t> positions(found.coarseStars.size());  // of each in `joined` below
  std::iota(positions.begin(), positions.end(), std::size_t{0});
  double from = library.levelFwhm[topLevel];
  for (double to : kCoarserTrialsAngstrom) {
    if (to <= from) continue;
    std::vector<float> joined;
    for (std::vector<float>& values : current) {
      broadenSpectrum(values, std::sqrt(to * to - from * from));
      joined.insert(joined.end(), values.begin(), values.end());
    }
    from = to;
    found.coarse.push_back(std::move(joined));
    const std::vector<float>& levelValues = found.coarse.back();
    // Every reference is at most the top level's resolution, so none is coarser than these: the
    // input has no groups here, and its noise left is inputNoise for every position.
    ComparedInput compared = comparedInput(library, shifted.spectrum.value, {}, inputNoise, to,
                                           shifted.spectrum.valid, shifted.weight, found.asItIs);
    std::vector<TypingNeighbour> d = nearest(
        *compared.sums, positions,
        [&](std::size_t p) { return levelValues.data() + p * kTypingPixels; }, Overlay::asItIs,
        kTypingNeighbours);
    considerTrial(found, {to, found.coarse.size() - 1, true}, trialScore(library, d, compared),
                  compared);
  }
}

// Whether the resolution found is the sharpest or the coarsest tried.
bool atTrialsEnd(double fwhmAngstrom) {
  return fwhmAngstrom <= kSharperTrialsAngstrom[0] ||
         fwhmAngstrom >= kCoarserTrialsAngstrom[std::size(kCoarserTrialsAngstrom) - 1];
}

// The reference of `star` at the resolution found (a coarser trial holds only its coarseStars).
const float* referenceAt(const ReferenceLibrary& library, const ResolutionFound& found,
                         std::size_t star) {
  if (!found.best.coarser) return levelSpectrum(library, found.best.level, star);
  std::size_t p =
      static_cast<std::size_t>(std::find(found.coarseStars.begin(), found.coarseStars.end(), star) -
                               found.coarseStars.begin());
  return found.coarse[found.best.level].data() + p * kTypingPixels;
}

// The kTypingNeighbours nearest references at the resolution found, each fitted to the input,
// closest first; the distances are mean squares.
std::vector<TypingNeighbour> nearestAt(const ReferenceLibrary& library, ResolutionFound& found,
                                       const std::vector<std::size_t>& shortlist,
                                       const std::vector<char>& valid,
                                       const std::vector<float>& weight) {
  if (found.best.coarser)
    return nearest(
        *found.compared.sums, found.coarseStars,
        [&](std::size_t star) { return referenceAt(library, found, star); }, Overlay::fitted,
        kTypingNeighbours);
  return comparedNearest(library, found.compared, valid, weight, shortlist,
                         atLevel(library, found.best.level), Overlay::fitted, kTypingNeighbours);
}

// The weighted variance of `values` about their weighted mean; 0 without weight.
double weightedVariance(const std::vector<float>& values, const std::vector<float>& weight) {
  const SpectrumSums sums = spectrumSums(values, weight);
  return sums.w > 0.0 ? (sums.ss - sums.s * sums.s / sums.w) / sums.w : 0.0;
}

// Why the spectrum has no features to type; empty when it has. It has none when flat, or when
// white noise, which varies about as much as its noise is estimated to and loses as much of
// that to smoothing as the noise would (broad features keep theirs; narrow lines in a spectrum
// of low noise tell themselves by the first).
std::string featurelessReason(const GridSpectrum& spectrum, const std::vector<float>& noise,
                              const std::vector<float>& weight, double inputNoise) {
  const double variance = weightedVariance(spectrum.value, weight);
  if (!(variance > kFlatRms * kFlatRms))
    return "has no features to type (its flux over the continuum is flat)";
  if (inputNoise > 0.0 && variance < kNoiseVarianceRatio * inputNoise) {
    std::vector<float> smoothed = spectrum.value, smoothedNoise = noise;
    for (int i = 0; i < kTypingPixels; ++i)
      if (!spectrum.valid[i]) smoothed[i] = 1.0f;
    broadenSpectrum(smoothed, kFeatureScaleAngstrom);
    broadenSpectrum(smoothedNoise, kFeatureScaleAngstrom);
    if (weightedVariance(smoothed, weight) <
        kNoiseOnlyRatio * variance * noiseVariance(smoothedNoise, weight) / inputNoise)
      return "has no features to type (it is noise)";
  }
  return {};
}

// The velocity against each of the nearest at the resolution found: their weighted median
// refines `result.rvKms`, their spread is part of its uncertainty.
void refineVelocity(const ReferenceLibrary& library, ResolutionFound& found,
                    const std::vector<char>& valid, const std::vector<float>& weight,
                    TypingResult& result) {
  std::vector<std::pair<double, double>> rvs;
  for (const TypingNeighbour& n : result.nearest) {
    const GridSpectrum atBest{inputFor(library, found.compared, n.star, valid, weight), valid};
    rvs.push_back(
        {crossCorrelate(atBest, referenceAt(library, found, n.star), kRefineSamples).rvKms,
         1.0 / std::max(std::sqrt(n.distance), 1e-6)});
  }
  result.rvKms = composedRvKms(result.rvKms, weightedMedian(rvs));
  result.spread.rvKms = weightedSpread(rvs);
}

// The share of the grid from the first sample the input covers to the last.
double coverageOf(const std::vector<char>& valid) {
  int first = kTypingPixels, last = -1;
  for (int i = 0; i < kTypingPixels; ++i)
    if (valid[i]) {
      first = std::min(first, i);
      last = i;
    }
  return last >= first ? (last - first + 1.0) / kTypingPixels : 0.0;
}

// The evidence, the calibrated quality, and the 68 % type range and uncertainties they give.
void assessQuality(const ReferenceLibrary& library, const std::vector<char>& used,
                   const std::vector<float>& relativeNoise, const std::vector<char>& valid,
                   TypingResult& result) {
  result.snr = snrOf(relativeNoise, valid);
  result.evidence.snr = result.snr;
  result.evidence.coverage = coverageOf(valid);
  result.evidence.fwhmAngstrom = result.fwhmAngstrom;
  result.evidence.nearReferences = referencesNear(library, used, result.mk);
  result.quality = calibratedQuality(result.evidence);

  const double half = typeHalfWidth(result.quality);
  result.typeLowCode =
      std::clamp(std::floor(2.0 * (result.mk.spectralCode - half)) / 2.0, 0.0, 69.5);
  result.typeHighCode =
      std::clamp(std::ceil(2.0 * (result.mk.spectralCode + half)) / 2.0, 0.0, 69.5);
  const double coverage = result.evidence.coverage;
  result.teffErrK = teffErrorK(result.teffK, result.spread.lnTeff, result.quality, coverage);
  result.loggErr = loggError(result.spread.logg, result.quality, coverage);
  result.fehErr = fehError(result.spread.feh, result.quality, coverage);
  result.rvErrKms = rvErrorKms(result.fwhmAngstrom, result.spread.rvKms, result.quality, coverage);
}

// What the flags are told from beside the result itself.
struct FlagEvidence {
  int noiseFloorPoints;  // input points at the noise floor, left out
  bool rvSettled;        // the velocity search settled
  bool resolutionAtEnd;  // the resolution found is the sharpest or the coarsest tried
  bool emission;         // showsEmission against the nearest
};

// The TypingFlag bits of a typed result.
unsigned typingFlags(const TypingResult& result, const FlagEvidence& e) {
  unsigned flags = 0;
  if (result.snr < kLowSnr || e.noiseFloorPoints > 0) flags |= kFlagLowSnr;
  if (result.evidence.coverage < kPartialCoverage) flags |= kFlagPartialRange;
  if (e.resolutionAtEnd) flags |= kFlagResolutionEdge;
  if (!e.rvSettled || std::fabs(result.rvKms) >= kRvSearchKms - kRvEdgeKms) flags |= kFlagRvEdge;
  if (result.evidence.agreement < kDisagreeBelow) flags |= kFlagNeighboursDisagree;
  if (result.evidence.nearReferences < kSparseBelow) flags |= kFlagSparseClass;
  if (e.emission) flags |= kFlagEmission;
  return flags;
}

}  // namespace

const std::vector<float>& featureWeights() {
  static const std::vector<float> weights = [] {
    std::vector<float> w(kTypingPixels, 1.0f);
    for (int i = 0; i < kTypingPixels; ++i) {
      double lambda = typingWavelength(i);
      for (const FeatureWindow& window : kFeatureWindows) {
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
  const InputPoints input{wavelength, flux, count};
  const InputCheck check = checkInput(wavelength, flux, count);
  result.reason = check.reason;
  if (!result.reason.empty()) return result;
  const UsableStars stars = usableStars(library, leftOut);
  if (stars.all.size() < static_cast<std::size_t>(kTypingNeighbours)) {
    result.reason = "the reference library holds too few stars";
    return result;
  }
  const std::vector<float> relativeNoise = relativeNoiseOnGrid(wavelength, flux, count);

  const std::size_t startLevel = nearestLevel(library, kStartLevelAngstrom);
  ShiftedInput shifted = shiftedInput(input, library, relativeNoise, 0.0);
  const VelocityFound velocity =
      findVelocity(input, library, relativeNoise, stars.all, startLevel, shifted);
  result.rvKms = velocity.rvKms;
  undoNoiseLift(shifted, levelSpectrum(library, startLevel, velocity.templateStar));
  const std::vector<float> noise =
      noiseOnGrid(input, result.rvKms, relativeNoise, shifted.spectrum);
  const double inputNoise = noiseVariance(noise, shifted.weight);

  ResolutionFound resolution =
      libraryTrials(shifted, noise, inputNoise, library, velocity.shortlist);
  coarserTrials(shifted, inputNoise, library, resolution);
  result.fwhmAngstrom = resolution.best.inputFwhm;

  const std::vector<char>& valid = shifted.spectrum.valid;
  result.nearest = nearestAt(library, resolution, velocity.shortlist, valid, shifted.weight);
  result.reason = featurelessReason(shifted.spectrum, noise, shifted.weight, inputNoise);
  if (!result.reason.empty()) {
    result.nearest.clear();
    return result;
  }

  const std::size_t closestStar = result.nearest.front().star;
  const std::vector<float>& closestInput =
      inputFor(library, resolution.compared, closestStar, valid, shifted.weight);
  result.evidence.explained =
      std::max(0.0, 1.0 - result.nearest.front().distance /
                              weightedVariance(closestInput, shifted.weight));
  refineVelocity(library, resolution, valid, shifted.weight, result);
  for (TypingNeighbour& n : result.nearest) n.distance = std::sqrt(n.distance);
  takeFromNeighbours(library, result);
  if (!std::isfinite(result.mk.spectralCode)) {
    result.reason = "no reference near it has a spectral type";
    return result;
  }

  assessQuality(library, stars.used, relativeNoise, shifted.spectrum.valid, result);
  const bool emission = showsEmission(closestInput, shifted.weight,
                                      referenceAt(library, resolution, closestStar),
                                      relativeNoise, result.fwhmAngstrom);
  result.flags = typingFlags(result, {check.noiseFloorPoints, velocity.settled,
                                      atTrialsEnd(result.fwhmAngstrom), emission});
  // Last, so the comparison is handed over rather than copied.
  result.comparedSpectrum = std::move(resolution.compared.spectrum);
  result.comparedWeight = std::move(shifted.weight);
  return result;
}
