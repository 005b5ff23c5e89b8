#include "typing/preparation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "typing/log_grid.h"

namespace {

constexpr double kGapSpacings = 4.0;  // a step this many times the typical one is a gap

// The typical step between the input's samples: the median of its steps (0 for fewer than two).
double typicalStep(const float* wavelength, int count) {
  if (count < 2) return 0.0;
  std::vector<float> steps(static_cast<std::size_t>(count - 1));
  for (int i = 0; i + 1 < count; ++i) steps[static_cast<std::size_t>(i)] = wavelength[i + 1] - wavelength[i];
  std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() / 2), steps.end());
  return steps[steps.size() / 2];
}

// Calls at(i, j, span, t) for each grid sample i the input covers when shifted by `rvKms`: it
// lies between input points j and j + 1, `span` angstrom apart, at `t` (0 to 1) of the way.
template <class At>
void forEachCoveredSample(const float* wavelength, int count, double rvKms, At at) {
  const double factor = 1.0 + rvKms / kSpeedOfLightKms;
  int j = 0;
  for (int i = 0; i < kTypingPixels; ++i) {
    const double lambda = typingWavelength(i) * factor;
    while (j + 1 < count && wavelength[j + 1] < lambda) ++j;
    if (j + 1 >= count || wavelength[j] > lambda) continue;
    const double span = static_cast<double>(wavelength[j + 1]) - wavelength[j];
    at(i, j, span, span > 0.0 ? (lambda - wavelength[j]) / span : 0.0);
  }
}

}  // namespace

GridSpectrum resampleToGrid(const float* wavelength, const float* flux, int count, double rvKms) {
  GridSpectrum out{std::vector<float>(kTypingPixels, 0.0f), std::vector<char>(kTypingPixels, 0)};
  // Pixels an archive's mask left out leave a gap: a line drawn across it is no measurement.
  const double gap = kGapSpacings * typicalStep(wavelength, count);
  forEachCoveredSample(wavelength, count, rvKms, [&](int i, int j, double span, double t) {
    double f0 = flux[j], f1 = flux[j + 1];
    if (!(f0 > 0.0 && f1 > 0.0) || !std::isfinite(f0) || !std::isfinite(f1)) return;
    if (span > gap) return;
    out.value[i] = static_cast<float>(f0 + t * (f1 - f0));
    out.valid[i] = 1;
  });
  return out;
}

namespace {

constexpr int kContinuumTerms = 6;
constexpr int kProducts = kContinuumTerms * (kContinuumTerms + 1) / 2;  // p[r] p[k], r <= k

// What the continuum fit needs of each grid sample that no spectrum changes: its x (-1 to 1
// over the grid), the powers of x, and their products two by two, made once.
struct ContinuumBasis {
  std::vector<double> x;         // kTypingPixels values
  std::vector<double> power;     // per sample, x^0 ... x^5 (each the last times x)
  std::vector<double> products;  // per sample, power[r] * power[k] for r <= k, row by row
};

const ContinuumBasis& continuumBasis() {
  static const ContinuumBasis basis = [] {
    const int n = kTypingPixels;
    ContinuumBasis b{std::vector<double>(n), std::vector<double>(n * kContinuumTerms),
                     std::vector<double>(n * kProducts)};
    for (int i = 0; i < n; ++i) {
      b.x[i] = 2.0 * i / (n - 1) - 1.0;
      double* p = &b.power[i * kContinuumTerms];
      p[0] = 1.0;
      for (int k = 1; k < kContinuumTerms; ++k) p[k] = p[k - 1] * b.x[i];
      double* product = &b.products[i * kProducts];
      for (int r = 0; r < kContinuumTerms; ++r)
        for (int k = r; k < kContinuumTerms; ++k) *product++ = p[r] * p[k];
    }
    return b;
  }();
  return basis;
}

// Least-squares coefficients of a polynomial in x fitted to y where mask is set. Returns false when
// the system is singular (too few samples). The normal equations are summed sample by sample in
// grid order, each product of powers once (the matrix is symmetric).
bool fitPolynomial(const ContinuumBasis& basis, const std::vector<double>& y,
                   const std::vector<char>& mask, std::array<double, kContinuumTerms>& c) {
  double sums[kProducts] = {}, right[kContinuumTerms] = {};
  for (int i = 0; i < kTypingPixels; ++i) {
    if (!mask[i]) continue;
    const double* product = &basis.products[i * kProducts];
    for (int j = 0; j < kProducts; ++j) sums[j] += product[j];
    const double* p = &basis.power[i * kContinuumTerms];
    for (int r = 0; r < kContinuumTerms; ++r) right[r] += p[r] * y[i];
  }
  double a[kContinuumTerms][kContinuumTerms + 1];
  for (int r = 0, j = 0; r < kContinuumTerms; ++r) {
    for (int k = r; k < kContinuumTerms; ++k, ++j) a[r][k] = a[k][r] = sums[j];
    a[r][kContinuumTerms] = right[r];
  }
  for (int col = 0; col < kContinuumTerms; ++col) {
    int pivot = col;
    for (int r = col + 1; r < kContinuumTerms; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    if (std::fabs(a[pivot][col]) < 1e-12) return false;
    std::swap(a[pivot], a[col]);
    for (int r = 0; r < kContinuumTerms; ++r) {
      if (r == col) continue;
      double f = a[r][col] / a[col][col];
      for (int k = col; k <= kContinuumTerms; ++k) a[r][k] -= f * a[col][k];
    }
  }
  for (int r = 0; r < kContinuumTerms; ++r) c[r] = a[r][kContinuumTerms] / a[r][r];
  return true;
}

double evaluate(const std::array<double, kContinuumTerms>& c, double x) {
  double v = 0.0;
  // Horner's scheme, from the highest power down.
  for (int k = kContinuumTerms - 1; k >= 0; --k) v = v * x + c[k];
  return v;
}

}  // namespace

void divideByContinuum(GridSpectrum& spectrum) {
  const int n = kTypingPixels;
  const ContinuumBasis& basis = continuumBasis();
  const std::vector<double>& x = basis.x;
  std::vector<double> y(n, 0.0);
  std::vector<char> mask(spectrum.valid);
  for (int i = 0; i < n; ++i)
    if (mask[i]) y[i] = std::log(static_cast<double>(spectrum.value[i]));
  std::array<double, kContinuumTerms> c{};
  std::vector<double> residual(n, 0.0);
  std::vector<char> next(n);
  for (int iteration = 0; iteration < 6; ++iteration) {
    if (!fitPolynomial(basis, y, mask, c)) break;
    double sum = 0.0;
    int used = 0;
    for (int i = 0; i < n; ++i) {
      if (!spectrum.valid[i]) continue;
      residual[i] = y[i] - evaluate(c, x[i]);
      if (!mask[i]) continue;
      sum += residual[i] * residual[i];
      ++used;
    }
    double sigma = std::sqrt(sum / std::max(used, 1));
    int kept = 0;
    std::fill(next.begin(), next.end(), 0);
    for (int i = 0; i < n; ++i) {
      if (!spectrum.valid[i]) continue;
      next[i] = residual[i] > -0.5 * sigma && residual[i] < 3.0 * sigma;
      kept += next[i];
    }
    if (kept < 4 * kContinuumTerms) break;
    mask.swap(next);
  }
  for (int i = 0; i < n; ++i)
    spectrum.value[i] =
        spectrum.valid[i] ? static_cast<float>(std::exp(y[i] - evaluate(c, x[i]))) : 0.0f;
}

namespace {

constexpr std::size_t kKeptKernels = 64;  // widths a thread keeps the kernel of

// The Gaussian kernel of the given FWHM in angstrom (taken at 4200 angstrom) on the grid,
// 2 half + 1 taps summing to 1. The typing broadens every spectrum by the same few widths, so
// each thread keeps the kernels it made (the same values as made afresh).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("fp-contract=off")))
#endif
const std::vector<float>& gaussianKernel(double fwhmAngstrom) {
  thread_local std::vector<std::pair<double, std::vector<float>>> kept;
  for (const auto& [fwhm, kernel] : kept)
    if (fwhm == fwhmAngstrom) return kernel;
  if (kept.size() >= kKeptKernels) kept.clear();
  double sigma = fwhmAngstrom / 2.3548 / (kTypingCentreAngstrom * kTypingLnStep);
  int half = static_cast<int>(4.0 * sigma) + 1;
  std::vector<float> kernel(2 * half + 1);
  double total = 0.0;
  for (int k = -half; k <= half; ++k) total += std::exp(-0.5 * (k / sigma) * (k / sigma));
  for (int k = -half; k <= half; ++k)
    kernel[k + half] = static_cast<float>(std::exp(-0.5 * (k / sigma) * (k / sigma)) / total);
  kept.emplace_back(fwhmAngstrom, std::move(kernel));
  return kept.back().second;
}

}  // namespace

// Built also for wider vector units, the widest chosen when the program starts; products and
// sums are never fused, so every build gives the same values to the last bit.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("default", "avx2", "avx512f"), optimize("fp-contract=off")))
#endif
void broadenSpectrum(std::vector<float>& values, double fwhmAngstrom) {
  if (fwhmAngstrom <= 0.0 || values.empty()) return;
  const std::vector<float>& kernel = gaussianKernel(fwhmAngstrom);
  const int half = static_cast<int>(kernel.size() / 2);
  const int n = static_cast<int>(values.size());
  std::vector<float> padded(n + 2 * half);
  for (int i = 0; i < n + 2 * half; ++i) padded[i] = values[std::clamp(i - half, 0, n - 1)];
  // Kernel tap by tap over all samples, so the inner loop runs over the samples in vector units;
  // each sample still sums its taps in the same order.
  std::fill(values.begin(), values.end(), 0.0f);
  for (int k = 0; k <= 2 * half; ++k) {
    const float weight = kernel[k];
    const float* from = padded.data() + k;
    float* to = values.data();
#pragma omp simd
    for (int i = 0; i < n; ++i) to[i] += weight * from[i];
  }
}

std::vector<float> simulatedNoiseOnGrid(const float* wavelength, int count, double rvKms,
                                        const std::vector<float>& relativeNoise) {
  // A draw of unit variance for input point j, the same on every run (splitmix64 of j, uniform
  // over +-sqrt(3)): only the variance of the noise is measured with it.
  auto draw = [](int j) {
    std::uint64_t z = 0x9E3779B97F4A7C15ull * (static_cast<std::uint64_t>(j) + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return 1.7320508075688772 * (2.0 * static_cast<double>(z >> 11) / 9007199254740992.0 - 1.0);
  };
  std::vector<float> out(kTypingPixels, 0.0f);
  forEachCoveredSample(wavelength, count, rvKms, [&](int i, int j, double, double t) {
    out[i] = static_cast<float>(relativeNoise[i] * ((1.0 - t) * draw(j) + t * draw(j + 1)));
  });
  return out;
}

namespace {

// `values` less their running mean over 2 kHalf + 1 samples where `valid` is set (the mean taken
// over the valid samples only), 0 elsewhere: what is left are the lines, without the broad
// shapes (Balmer wings, what the continuum left) that would pull a cross-correlation toward 0.
std::vector<float> highPassed(const float* values, const std::vector<char>& valid) {
  constexpr int kHalf = 15;  // samples: a window of about 15 A
  const int n = kTypingPixels;
  std::vector<double> sum(n + 1, 0.0), used(n + 1, 0.0);
  for (int i = 0; i < n; ++i) {
    sum[i + 1] = sum[i] + (valid[i] ? values[i] : 0.0);
    used[i + 1] = used[i] + (valid[i] ? 1.0 : 0.0);
  }
  std::vector<float> out(n, 0.0f);
  for (int i = 0; i < n; ++i) {
    if (!valid[i]) continue;
    int from = std::max(0, i - kHalf), to = std::min(n, i + kHalf + 1);
    out[i] = static_cast<float>(values[i] - (sum[to] - sum[from]) / (used[to] - used[from]));
  }
  return out;
}

}  // namespace

CrossCorrelation crossCorrelate(const GridSpectrum& spectrum, const float* reference,
                                int reachSamples) {
  const int n = kTypingPixels;
  if (std::find(spectrum.valid.begin(), spectrum.valid.end(), 1) == spectrum.valid.end())
    return {};
  const std::vector<float> a = highPassed(spectrum.value.data(), spectrum.valid);
  const std::vector<float> b = highPassed(reference, std::vector<char>(n, 1));
  std::vector<double> sums(2 * reachSamples + 1);
  // The program spectrum at sample i + k matches the reference at i when it is shifted by k.
  for (int k = -reachSamples; k <= reachSamples; ++k) {
    double sum = 0.0;
    const float* shiftedA = a.data() + k;
#pragma omp simd reduction(+ : sum)
    for (int i = std::max(0, -k); i < std::min(n, n - k); ++i)
      sum += static_cast<double>(shiftedA[i]) * b[i];
    sums[k + reachSamples] = sum;
  }
  const int last = 2 * reachSamples;
  int best = 0;
  for (int k = 1; k <= last; ++k)
    if (sums[k] > sums[best]) best = k;
  double offset = 0.0;
  if (best > 0 && best < last) {
    double left = sums[best - 1], middle = sums[best], right = sums[best + 1];
    double curvature = left - 2.0 * middle + right;
    if (curvature < 0.0) offset = 0.5 * (left - right) / curvature;
  }
  double shift = best - reachSamples + offset;
  return {(std::exp(shift * kTypingLnStep) - 1.0) * kSpeedOfLightKms};
}
