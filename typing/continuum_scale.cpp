/*
 * Recovers the curve the typing divides by, from the ratio of a resampled spectrum before and
 * after the division, then reads that curve at the caller's own wavelengths by linear
 * interpolation in ln(wavelength). The output is assigned last, so a failed call leaves it
 * untouched.
 */
#include "typing/continuum_scale.h"

#include <algorithm>
#include <cmath>

#include "typing/log_grid.h"
#include "typing/preparation.h"

namespace {

constexpr int kMinValidSamples = 100;  // 50 A of the grid: less gives no fit worth the name

}  // namespace

bool scaleToContinuum(const float* wavelength, const float* flux, int count,
                      std::vector<float>& scaled, std::string& why) {
  for (int j = 1; j < count; ++j) {
    // The negated test also rejects a NaN wavelength, for which a plain <= would be false.
    if (!(wavelength[j] > wavelength[j - 1])) {
      why = "has wavelengths that do not ascend";
      return false;
    }
  }
  GridSpectrum spectrum = resampleToGrid(wavelength, flux, count, 0.0);
  const std::vector<float> raw = spectrum.value;
  divideByContinuum(spectrum);
  std::vector<double> lnWavelength, continuum;  // at the valid samples, ascending
  for (int i = 0; i < kTypingPixels; ++i) {
    if (!spectrum.valid[i] || !(spectrum.value[i] > 0.0f)) continue;
    lnWavelength.push_back(std::log(typingWavelength(i)));
    // Flux over its normalised value gives back the continuum: 6 over 0.75 is 8.
    continuum.push_back(static_cast<double>(raw[i]) / spectrum.value[i]);
  }
  if (static_cast<int>(continuum.size()) < kMinValidSamples) {
    why = "does not cover 50 A of 3800-4610 A with positive flux";
    return false;
  }
  std::vector<float> out(static_cast<std::size_t>(std::max(count, 0)));
  for (int j = 0; j < count; ++j) {
    const double x = std::log(static_cast<double>(wavelength[j]));
    const auto above = std::lower_bound(lnWavelength.begin(), lnWavelength.end(), x);
    double level;
    if (above == lnWavelength.begin()) {
      level = continuum.front();
    } else if (above == lnWavelength.end()) {
      level = continuum.back();
    } else {
      // Both ends were handled above, so k is at least 1 and k - 1 exists.
      const std::size_t k = static_cast<std::size_t>(above - lnWavelength.begin());
      const double t = (x - lnWavelength[k - 1]) / (lnWavelength[k] - lnWavelength[k - 1]);
      level = continuum[k - 1] + t * (continuum[k] - continuum[k - 1]);
    }
    out[j] = static_cast<float>(flux[j] / level);
  }
  scaled = std::move(out);
  return true;
}
