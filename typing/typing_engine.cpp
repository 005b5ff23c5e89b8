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
constexpr double kMaxBadShare = 0.02;        // of the samples in 3800-4610 A that may be unusable
constexpr double kStartLevelAngstrom = 4.5;  // the resolution the first nearest is sought at
constexpr std::size_t kShortlist = 100;      // references compared at every resolution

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

// The weighted sums of one reference (r) against the prepared spectrum (s), both less 1 so the
// sums stay small: of w r, w r^2 and w r s. Most of the typing's time is spent here: built also
// for wider vector units, the widest the processor has is chosen when the program starts.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("default", "avx2", "avx512f")))
#endif
void referenceSums(const float* spectrum, const float* weight, const float* reference,
                   double sums[3]) {
  double wr = 0.0, wrr = 0.0, wrs = 0.0;
#pragma omp simd reduction(+ : wr, wrr, wrs)
  for (int i = 0; i < kTypingPixels; ++i) {
    double r = static_cast<double>(reference[i]) - 1.0;
    double w = weight[i];
    wr += w * r;
    wrr += w * r * r;
    wrs += w * r * (static_cast<double>(spectrum[i]) - 1.0);
  }
  sums[0] = wr;
  sums[1] = wrr;
  sums[2] = wrs;
}

// The spectrum's own weighted sums (less 1, as in referenceSums): of w, w s and w s^2.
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

// The weighted mean square difference of the spectrum and the reference laid over it.
double distanceTo(const std::vector<float>& spectrum, const std::vector<float>& weight,
                  const SpectrumSums& own, const float* reference, Overlay overlay) {
  double r[3];
  referenceSums(spectrum.data(), weight.data(), reference, r);
  if (overlay == Overlay::asItIs) return std::max(own.ss - 2.0 * r[2] + r[1], 0.0) / own.w;
  double varR = r[1] - r[0] * r[0] / own.w;
  double cov = r[2] - own.s * r[0] / own.w;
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
    std::snprintf(text, sizeof text,
                  "has zero or negative flux at %d of its %d points in 3800-4610 A", notPositive,
                  inRange);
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
std::vector<float> weightsFor(const GridSpectrum& spectrum, const ReferenceLibrary& library) {
  std::vector<float> weight(featureWeights());
  for (int i = 0; i < kTypingPixels; ++i) {
    weight[i] *= library.sampleWeights[i];
    if (!spectrum.valid[i]) weight[i] = 0.0f;
  }
  return weight;
}

// Distances of `spectrum` to the references in `candidates` at one level.
std::vector<TypingNeighbour> distances(const std::vector<float>& spectrum,
                                       const std::vector<float>& weight,
                                       const ReferenceLibrary& library, std::size_t level,
                                       const std::vector<std::size_t>& candidates,
                                       Overlay overlay) {
  const SpectrumSums own = spectrumSums(spectrum, weight);
  std::vector<TypingNeighbour> out;
  out.reserve(candidates.size());
  for (std::size_t s : candidates)
    out.push_back(
        {s, distanceTo(spectrum, weight, own, levelSpectrum(library, level, s), overlay)});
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
  std::vector<float> weight = weightsFor(atRest, library);
  std::vector<TypingNeighbour> first =
      distances(atRest.value, weight, library, startLevel, all, Overlay::fitted);
  auto nearest = std::min_element(first.begin(), first.end(), closer);
  result.rvKms = crossCorrelationRvKms(
      atRest,
      std::vector<float>(levelSpectrum(library, startLevel, nearest->star),
                         levelSpectrum(library, startLevel, nearest->star) + kTypingPixels));

  GridSpectrum shifted = prepared(wavelength, flux, count, result.rvKms);
  weight = weightsFor(shifted, library);
  std::vector<TypingNeighbour> ranked =
      distances(shifted.value, weight, library, startLevel, all, Overlay::fitted);
  std::size_t keep = std::min(kShortlist, ranked.size());
  std::partial_sort(ranked.begin(), ranked.begin() + keep, ranked.end(), closer);
  std::vector<std::size_t> shortlist;
  for (std::size_t i = 0; i < keep; ++i) shortlist.push_back(ranked[i].star);

  // The resolution: each level of the library against the input as it is, and the library's own
  // against the input broadened from sharper resolutions; the one whose nearest are closest as
  // they are wins (a fitted overlay would take up the line depths that tell resolutions apart).
  // The nearest are then sought with the references fitted to the input at that resolution.
  std::vector<std::pair<double, std::size_t>> trials;  // (input FWHM, level)
  for (std::size_t l = 0; l < library.levelFwhm.size(); ++l)
    trials.push_back({library.levelFwhm[l], l});
  for (double sharper : {0.5, 1.0, 1.5, 2.0})
    if (sharper < library.fwhmAngstrom - 0.25) trials.push_back({sharper, 0});
  double bestScore = std::numeric_limits<double>::infinity();
  std::vector<float> bestSpectrum;
  std::size_t bestLevel = 0;
  for (const auto& [inputFwhm, level] : trials) {
    std::vector<float> spectrum = shifted.value;
    if (inputFwhm < library.fwhmAngstrom)
      broadenSpectrum(
          spectrum, std::sqrt(library.fwhmAngstrom * library.fwhmAngstrom - inputFwhm * inputFwhm));
    for (int i = 0; i < kTypingPixels; ++i)
      if (!shifted.valid[i]) spectrum[i] = 0.0f;
    std::vector<TypingNeighbour> d =
        distances(spectrum, weight, library, level, shortlist, Overlay::asItIs);
    std::partial_sort(d.begin(), d.begin() + kTypingNeighbours, d.end(), closer);
    double score = 0.0;
    for (int k = 0; k < kTypingNeighbours; ++k) score += d[k].distance;
    if (score < bestScore) {
      bestScore = score;
      result.fwhmAngstrom = inputFwhm;
      bestSpectrum = spectrum;
      bestLevel = level;
    }
  }
  std::vector<TypingNeighbour> d =
      distances(bestSpectrum, weight, library, bestLevel, shortlist, Overlay::fitted);
  std::partial_sort(d.begin(), d.begin() + kTypingNeighbours, d.end(), closer);
  result.nearest.assign(d.begin(), d.begin() + kTypingNeighbours);
  for (TypingNeighbour& n : result.nearest) n.distance = std::sqrt(n.distance);
  takeFromNeighbours(library, result);
  result.type = formatMkType(result.mk);
  result.typed = std::isfinite(result.mk.spectralCode);
  if (!result.typed) result.reason = "no reference near it has a spectral type";
  return result;
}
