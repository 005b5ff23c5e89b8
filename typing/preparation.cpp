#include "typing/preparation.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "typing/log_grid.h"

GridSpectrum resampleToGrid(const float* wavelength, const float* flux, int count, double rvKms) {
  GridSpectrum out{std::vector<float>(kTypingPixels, 0.0f), std::vector<char>(kTypingPixels, 0)};
  double factor = 1.0 + rvKms / kSpeedOfLightKms;
  int j = 0;
  for (int i = 0; i < kTypingPixels; ++i) {
    double lambda = typingWavelength(i) * factor;
    while (j + 1 < count && wavelength[j + 1] < lambda) ++j;
    if (j + 1 >= count || wavelength[j] > lambda) continue;
    double f0 = flux[j], f1 = flux[j + 1];
    if (!(f0 > 0.0 && f1 > 0.0) || !std::isfinite(f0) || !std::isfinite(f1)) continue;
    double span = static_cast<double>(wavelength[j + 1]) - wavelength[j];
    double t = span > 0.0 ? (lambda - wavelength[j]) / span : 0.0;
    out.value[i] = static_cast<float>(f0 + t * (f1 - f0));
    out.valid[i] = 1;
  }
  return out;
}

namespace {

constexpr int kContinuumTerms = 6;

// Least-squares coefficients of a polynomial in x fitted to y where mask is set. Returns false when
// the system is singular (too few samples).
bool fitPolynomial(const std::vector<double>& x, const std::vector<double>& y,
                   const std::vector<char>& mask, std::array<double, kContinuumTerms>& c) {
  double a[kContinuumTerms][kContinuumTerms + 1] = {};
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!mask[i]) continue;
    double p[kContinuumTerms];
    p[0] = 1.0;
    for (int k = 1; k < kContinuumTerms; ++k) p[k] = p[k - 1] * x[i];
    for (int r = 0; r < kContinuumTerms; ++r) {
      for (int k = 0; k < kContinuumTerms; ++k) a[r][k] += p[r] * p[k];
      a[r][kContinuumTerms] += p[r] * y[i];
    }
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
  for (int k = kContinuumTerms - 1; k >= 0; --k) v = v * x + c[k];
  return v;
}

}  // namespace

void divideByContinuum(GridSpectrum& spectrum) {
  const int n = kTypingPixels;
  std::vector<double> x(n), y(n, 0.0);
  std::vector<char> mask(spectrum.valid);
  for (int i = 0; i < n; ++i) {
    x[i] = 2.0 * i / (n - 1) - 1.0;
    if (mask[i]) y[i] = std::log(static_cast<double>(spectrum.value[i]));
  }
  std::array<double, kContinuumTerms> c{};
  for (int iteration = 0; iteration < 6; ++iteration) {
    if (!fitPolynomial(x, y, mask, c)) break;
    double sum = 0.0;
    int used = 0;
    for (int i = 0; i < n; ++i) {
      if (!mask[i]) continue;
      double r = y[i] - evaluate(c, x[i]);
      sum += r * r;
      ++used;
    }
    double sigma = std::sqrt(sum / std::max(used, 1));
    int kept = 0;
    std::vector<char> next(n, 0);
    for (int i = 0; i < n; ++i) {
      if (!spectrum.valid[i]) continue;
      double r = y[i] - evaluate(c, x[i]);
      next[i] = r > -0.5 * sigma && r < 3.0 * sigma;
      kept += next[i];
    }
    if (kept < 4 * kContinuumTerms) break;
    mask.swap(next);
  }
  for (int i = 0; i < n; ++i)
    spectrum.value[i] =
        spectrum.valid[i] ? static_cast<float>(std::exp(y[i] - evaluate(c, x[i]))) : 0.0f;
}

// Built also for wider vector units, the widest chosen when the program starts; products and
// sums are never fused, so every build gives the same values to the last bit.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("default", "avx2", "avx512f"), optimize("fp-contract=off")))
#endif
void broadenSpectrum(std::vector<float>& values, double fwhmAngstrom) {
  if (fwhmAngstrom <= 0.0 || values.empty()) return;
  double sigma = fwhmAngstrom / 2.3548 / (kTypingCentreAngstrom * kTypingLnStep);
  int half = static_cast<int>(4.0 * sigma) + 1;
  std::vector<float> kernel(2 * half + 1);
  double total = 0.0;
  for (int k = -half; k <= half; ++k) total += std::exp(-0.5 * (k / sigma) * (k / sigma));
  for (int k = -half; k <= half; ++k)
    kernel[k + half] = static_cast<float>(std::exp(-0.5 * (k / sigma) * (k / sigma)) / total);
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

double crossCorrelationRvKms(const GridSpectrum& spectrum, const std::vector<float>& reference) {
  constexpr int kMaxShift = 14;  // samples, 504 km/s
  const int n = kTypingPixels;
  double meanA = 0.0, meanB = 0.0;
  int used = 0;
  for (int i = 0; i < n; ++i) {
    if (!spectrum.valid[i]) continue;
    meanA += spectrum.value[i];
    meanB += reference[i];
    ++used;
  }
  if (used == 0) return 0.0;
  meanA /= used;
  meanB /= used;
  double sums[2 * kMaxShift + 1];
  // The program spectrum at sample i + k matches the reference at i when it is shifted by k.
  for (int k = -kMaxShift; k <= kMaxShift; ++k) {
    double s = 0.0;
    for (int i = std::max(0, -k); i < std::min(n, n - k); ++i)
      if (spectrum.valid[i + k]) s += (spectrum.value[i + k] - meanA) * (reference[i] - meanB);
    sums[k + kMaxShift] = s;
  }
  int best = 0;
  for (int k = 1; k <= 2 * kMaxShift; ++k)
    if (sums[k] > sums[best]) best = k;
  double offset = 0.0;
  if (best > 0 && best < 2 * kMaxShift) {
    double a = sums[best - 1], b = sums[best], c = sums[best + 1];
    double curvature = a - 2.0 * b + c;
    if (curvature < 0.0) offset = 0.5 * (a - c) / curvature;
  }
  double shift = best - kMaxShift + offset;
  return (std::exp(shift * kTypingLnStep) - 1.0) * kSpeedOfLightKms;
}
