/*
 * Prepares each distinct standard once into a list, then classifies any number of programs against
 * that list, which classifyOnList takes as const and leaves unchanged.
 */
#include "python/prepared_list.h"

#include "classify/report.h"

PreparedList prepareList(const std::vector<std::string>& names,
                         const std::string& standardsDirectory) {
  PreparedList list;
  // One heap-allocated scratch spectrum, its contents left uninitialised, is lent to each standard
  // in turn.
  const auto scratch = std::make_unique_for_overwrite<ComparisonSpectrum>();
  for (const std::string& name : firstOfEachName(names, list.repeated)) {
    list.standards.push_back(std::make_unique_for_overwrite<PreparedStandard>());
    prepareStandard(name, standardsDirectory, *scratch, *list.standards.back());
    includeStandardLevel(list.levels, list.standards.back()->outcome);
  }
  return list;
}

Classification classifyOnList(const GridSamples& program, int n, const std::string& inputName,
                              const PreparedList& list) {
  Classification result;
  result.report = reportHeader(inputName);
  for (const auto& standard : list.standards) addStandard(result, program, n, *standard);
  // Ranking comes last because it must see the standards already added.
  rankClassification(result);
  return result;
}
