#include "classify/prepared_list.h"

#include "classify/report.h"

namespace {

constexpr std::size_t kReportLineBytes = 40;  // a report line with a name of 20 characters

}  // namespace

PreparedList prepareList(const std::vector<std::string>& names,
                         const std::string& standardsDirectory) {
  PreparedList list;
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
  result.report.reserve(result.report.size() + list.standards.size() * kReportLineBytes);
  // The outcomes stay in the list, the same for every spectrum: copying their paths for each
  // one classified only made work for the allocator, which threads share.
  for (const auto& standard : list.standards) {
    appendStandardLine(result.report, program, n, *standard);
  }
  rankClassification(result);
  return result;
}
