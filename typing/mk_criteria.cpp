#include "typing/mk_criteria.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "typing/log_grid.h"

namespace {

constexpr double kShallowestDenominator = 0.01;  // a ratio over less than this is noise

// Windows from the line lists of Gray & Corbally (2009), Stellar Spectral Classification, ch. 4-8;
// half widths near the library's 2.5 A resolution, the Balmer cores and the G band wider.
constexpr std::array<MkCriterion, kMkCriterionCount> kCriteria = {{
    {"CaII K/Heps", {3933.66, 2.0}, {3970.07, 2.0}},
    {"HeI4471/MgII4481", {4471.48, 1.5}, {4481.23, 1.5}},
    {"SrII4077/FeI4045", {4077.71, 1.5}, {4045.81, 1.5}},
    {"CaI4226/Hgam", {4226.73, 1.5}, {4340.47, 3.0}},
    {"Gband/Hgam", {4300.0, 6.0}, {4340.47, 3.0}},
    {"FeI4045/Hdel", {4045.81, 1.5}, {4101.74, 3.0}},
    {"HeII4541/HeI4471", {4541.59, 1.5}, {4471.48, 1.5}},
}};

// 1 - the mean of the valid samples in the window; NaN when it has none.
double depth(const std::vector<float>& prepared, const std::vector<char>& valid, LineWindow w) {
  const int first = std::max(0, typingSampleAbove(w.centreAngstrom - w.halfWidthAngstrom));
  const int last =
      std::min(kTypingPixels - 1, typingSampleAbove(w.centreAngstrom + w.halfWidthAngstrom) - 1);
  double sum = 0.0;
  int used = 0;
  for (int i = first; i <= last && i < static_cast<int>(prepared.size()); ++i) {
    if (!valid.empty() && !valid[i]) continue;
    sum += prepared[i];
    ++used;
  }
  return used > 0 ? 1.0 - sum / used : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

const std::array<MkCriterion, kMkCriterionCount>& mkCriteria() {
  return kCriteria;
}

MkCriteriaValues measureMkCriteria(const std::vector<float>& prepared,
                                   const std::vector<char>& valid) {
  MkCriteriaValues values{};
  for (int k = 0; k < kMkCriterionCount; ++k) {
    const double top = depth(prepared, valid, kCriteria[k].numerator);
    const double bottom = depth(prepared, valid, kCriteria[k].denominator);
    values[k] = std::isfinite(top) && bottom >= kShallowestDenominator
                    ? top / bottom
                    : std::numeric_limits<double>::quiet_NaN();
  }
  return values;
}
