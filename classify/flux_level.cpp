/*
 * Compares the size of a program spectrum's fluxes with that of its standards. includeFluxLevel
 * folds the standards' levels into one FluxRange, which checkFluxLevel then holds the program
 * samples against. fluxLevelReason words the outcome once that check has failed.
 */
#include "classify/flux_level.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Three significant figures with '.' whatever the locale: "5.67e-14", "0.0262", "1.01".
std::string threeFigures(float value) {
  char number[32];
  const auto written = std::to_chars(number, number + sizeof number, static_cast<double>(value),
                                     std::chars_format::general, 3);
  return std::string(number, written.ptr);
}

}  // namespace

float gridFluxLevel(const GridSamples& samples, int count) {
  count = std::clamp(count, 1, kGridPointCount);
  std::vector<float> magnitudes;
  magnitudes.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    if (!std::isnan(samples.value[k])) magnitudes.push_back(std::fabs(samples.value[k]));
  }
  if (magnitudes.empty()) return std::numeric_limits<float>::quiet_NaN();
  // The lower of the two middle values when the size is even: 4 magnitudes give index 1. The
  // result is therefore one of the samples, not an average.
  const auto middle = magnitudes.begin() + static_cast<std::ptrdiff_t>((magnitudes.size() - 1) / 2);
  std::nth_element(magnitudes.begin(), middle, magnitudes.end());
  return *middle;
}

void includeFluxLevel(FluxRange& range, float level) {
  if (!std::isfinite(level)) return;
  if (range.empty) {
    // The first level sets both ends; widening from the initial 0 would pin lowest there.
    range = {level, level, false};
    return;
  }
  range.lowest = std::min(range.lowest, level);
  range.highest = std::max(range.highest, level);
}

FluxLevelCheck checkFluxLevel(const GridSamples& program, int n, const FluxRange& standards) {
  FluxLevelCheck check;
  check.standards = standards;
  if (standards.empty) return check;
  n = std::clamp(n, 1, kGridPointCount);
  // Standards from 0.0262 to 1.01 give a floor of 0.000262 and a ceiling of 10.1.
  const float floor = standards.lowest / kFluxLevelBelowTolerance;
  const float ceiling = standards.highest * kFluxLevelAboveTolerance;
  int below = 0;
  int above = 0;
  for (int k = 0; k < n; ++k) {
    // A NaN fails both comparisons, so it adds to neither count although n includes it.
    const float magnitude = std::fabs(program.value[k]);
    below += magnitude < floor ? 1 : 0;
    above += magnitude > ceiling ? 1 : 0;
  }
  // Exactly half is not enough: with n = 1621, 811 samples must lie above.
  check.tooHigh = 2 * above > n;
  check.outOfLine = check.tooHigh || 2 * below > n;
  if (check.outOfLine) check.programLevel = gridFluxLevel(program, n);
  return check;
}

// Meaningful only for an out-of-line check; otherwise programLevel is still its initial 0.
std::string fluxLevelReason(const FluxLevelCheck& check) {
  return "flux level, " + threeFigures(check.programLevel) +
         " (the median between 3800 and 4610 angstrom), lies far " +
         (check.tooHigh ? "above" : "below") + " the standards' levels (" +
         threeFigures(check.standards.lowest) + " to " + threeFigures(check.standards.highest) +
         ")";
}
