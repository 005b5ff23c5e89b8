/*
 * Turns the evidence of a typing into a quality between 0 and 1, and that quality into the width
 * of the type range and the errors of the parameters. The quality comes first, since the other
 * functions take it as an argument. The error functions share one formula, `combined`, and differ
 * in their ErrorModel and units.
 */
#include "typing/typing_calibration.h"

#include <algorithm>
#include <cmath>

namespace {

// The logistic model's coefficients, in the order of qualityTerms.
constexpr std::array<double, kQualityTerms> kQualityCoefficients = {
    -2.2130, 1.4709, -0.2080, 0.1374, 1.1530, -0.8538, 1.1928, -0.1140};

// typeHalfWidth for quality 0-0.1, 0.1-0.2, ... 0.9-1, in subclasses.
constexpr std::array<double, 10> kTypeHalfWidth = {13.50, 2.55, 2.55, 2.55, 1.55, 1.55, 1.05, 0.55, 0.05, 0.05};

struct ErrorModel {
  double floor;      // the error when the neighbours agree
  double scale;      // k: times their spread
  double byQuality;  // m: widened by (1 + m (1 - quality) + c (1 - coverage))
  double byCoverage;  // c
};
constexpr ErrorModel kTeffModel = {0.0077, 0.50, 3.00, 1.00};  // relative
// With a scale of 0 the neighbours' spread has no effect on the log g error.
constexpr ErrorModel kLoggModel = {0.1897, 0.00, 2.00, 3.00};  // dex
constexpr ErrorModel kFehModel = {0.0631, 0.50, 3.00, 0.00};  // dex
constexpr ErrorModel kRvModel = {0.5497, 2.00, 0.00, 0.00};   // km/s, the floor per sqrt(angstrom)

// For Teff, a spread of 0.02 at quality 0.8 and full coverage gives hypot(0.0077, 0.01) x 1.6 =
// 0.0202, about 117 K at 5800 K.
double combined(const ErrorModel& model, double spread, double quality, double coverage) {
  return std::hypot(model.floor, model.scale * spread) *
         (1.0 + model.byQuality * (1.0 - quality) + model.byCoverage * (1.0 - coverage));
}

}  // namespace

// The order must match kQualityCoefficients, which calibratedQuality pairs with these by index.
std::array<double, kQualityTerms> qualityTerms(const QualityEvidence& e) {
  return {1.0,
          e.agreement,
          std::min(e.codeSpread, 10.0),
          std::log(std::clamp(e.snr, 1.0, 300.0)),
          e.coverage,
          e.fwhmAngstrom / 10.0,
          e.explained,
          std::log1p(e.nearReferences) / 3.0};
}

double calibratedQuality(const QualityEvidence& evidence) {
  std::array<double, kQualityTerms> terms = qualityTerms(evidence);
  double z = 0.0;
  for (int k = 0; k < kQualityTerms; ++k) z += kQualityCoefficients[k] * terms[k];
  return 1.0 / (1.0 + std::exp(-z));
}

double typeHalfWidth(double quality) {
  // Quality 0.35 gives index 3, hence 2.55; a quality of exactly 1 would give 10 and is held at 9.
  return kTypeHalfWidth[std::clamp(static_cast<int>(quality * 10.0), 0, 9)];
}

double teffErrorK(double teffK, double lnTeffSpread, double quality, double coverage) {
  return teffK * combined(kTeffModel, lnTeffSpread, quality, coverage);
}

double loggError(double loggSpread, double quality, double coverage) {
  return combined(kLoggModel, loggSpread, quality, coverage);
}

double fehError(double fehSpread, double quality, double coverage) {
  return combined(kFehModel, fehSpread, quality, coverage);
}

double rvErrorKms(double fwhmAngstrom, double rvSpreadKms, double quality, double coverage) {
  double root = std::sqrt(fwhmAngstrom);
  // Dividing the spread by `root` cancels the factor in front, so just the floor grows with
  // resolution width: 4 angstrom and 1 km/s give hypot(1.10, 2), about 2.28 km/s. The width must
  // be above 0.
  return root * combined(kRvModel, rvSpreadKms / root, quality, coverage);
}
