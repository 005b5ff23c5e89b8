#include "python/prepared_list.h"

#include <algorithm>
#include <limits>

#include "classify/report.h"

namespace {

// The median flux of a standard over the whole grid, NaN for one that is not compared: the
// level a program spectrum's is held against.
double standardLevel(const PreparedStandard& standard) {
  if (standard.outcome.status != StandardStatus::Compared) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  std::vector<double> values(standard.samples.value, standard.samples.value + kGridPointCount);
  const auto middle = values.begin() + kGridPointCount / 2;
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

}  // namespace

PreparedList prepareList(const std::vector<std::string>& names,
                         const std::string& standardsDirectory) {
  PreparedList list;
  const auto scratch = std::make_unique_for_overwrite<ComparisonSpectrum>();
  for (const std::string& name : firstOfEachName(names, list.repeated)) {
    list.standards.push_back(std::make_unique_for_overwrite<PreparedStandard>());
    prepareStandard(name, standardsDirectory, *scratch, *list.standards.back());
    list.levels.push_back(standardLevel(*list.standards.back()));
  }
  return list;
}

Classification classifyOnList(const GridSamples& program, int n, const std::string& inputName,
                              const PreparedList& list) {
  Classification result;
  result.report = reportHeader(inputName);
  for (const auto& standard : list.standards) addStandard(result, program, n, *standard);
  rankClassification(result);
  return result;
}
