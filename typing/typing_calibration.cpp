#include "typing/typing_calibration.h"

#include <algorithm>
#include <cmath>

namespace {

// The logistic model's coefficients, in the order of qualityTerms.
constexpr std::array<double, kQualityTerms> kQualityCoefficients = {
    -1.0, 2.0, -0.3, 0.3, 1.0, -0.1, 1.0};

// typeHalfWidth at quality 0.05, 0.15, ... 0.95, in subclasses.
constexpr std::array<double, 10> kTypeHalfWidth = {4, 3.5, 3, 2.5, 2, 1.8, 1.5, 1.2, 1, 0.5};

struct ErrorModel {
  double floor;  // the error when the neighbours agree
  double scale;  // times their spread
};
constexpr ErrorModel kTeffModel = {0.03, 1.0};   // relative
constexpr ErrorModel kLoggModel = {0.2, 1.0};    // dex
constexpr ErrorModel kFehModel = {0.15, 1.0};    // dex
constexpr double kRvKmsPerAngstrom = 2.0;        // the velocity floor per angstrom of FWHM
constexpr double kRvSpreadScale = 1.0;

double combined(const ErrorModel& model, double spread) {
  return std::hypot(model.floor, model.scale * spread);
}

}  // namespace

std::array<double, kQualityTerms> qualityTerms(const QualityEvidence& e) {
  return {1.0,
          e.agreement,
          std::min(e.codeSpread, 10.0),
          std::log(std::clamp(e.snr, 1.0, 300.0)),
          e.coverage,
          e.fwhmAngstrom / 10.0,
          e.explained};
}

double calibratedQuality(const QualityEvidence& evidence) {
  std::array<double, kQualityTerms> terms = qualityTerms(evidence);
  double z = 0.0;
  for (int k = 0; k < kQualityTerms; ++k) z += kQualityCoefficients[k] * terms[k];
  return 1.0 / (1.0 + std::exp(-z));
}

double typeHalfWidth(double quality) {
  double at = std::clamp(quality * 10.0 - 0.5, 0.0, 9.0);
  int low = std::min(static_cast<int>(at), 8);
  double t = at - low;
  return kTypeHalfWidth[low] + t * (kTypeHalfWidth[low + 1] - kTypeHalfWidth[low]);
}

double teffErrorK(double teffK, double lnTeffSpread) {
  return teffK * combined(kTeffModel, lnTeffSpread);
}

double loggError(double loggSpread) { return combined(kLoggModel, loggSpread); }

double fehError(double fehSpread) { return combined(kFehModel, fehSpread); }

double rvErrorKms(double fwhmAngstrom, double rvSpreadKms) {
  return std::hypot(kRvKmsPerAngstrom * fwhmAngstrom, kRvSpreadScale * rvSpreadKms);
}
