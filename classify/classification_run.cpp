#include "classify/classification_run.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "classify/matching.h"
#include "classify/resample.h"
#include "classify/standard_spectrum.h"
#include "workspace/file_replace.h"

namespace {

// How a spectrum went onto the grid; its samples mean something only when Compared.
struct OnGrid {
  StandardStatus status;
  int gridCount;
};

OnGrid putOnGrid(const ComparisonSpectrum& spectrum, GridSamples& samples) {
  if (spectrum.count < 2) return {StandardStatus::TooFewPoints, 0};
  const GridCoverage coverage =
      resampleToGrid(spectrum.wavelength, spectrum.flux, spectrum.count, samples,
                     kGridStartAngstrom, kGridEndAngstrom, kGridStepAngstrom);
  if (coverage.lastComputed < 0) return {StandardStatus::OutsideGrid, coverage.gridCount};
  return {StandardStatus::Compared, coverage.gridCount};
}

// The whole text of a plain file, or false.
bool readWholeFile(const std::string& path, std::string& text) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

std::string_view fileNameOf(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string joinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

Classification classifyAgainstList(const GridSamples& program, int n, std::string_view inputName,
                                   const std::vector<std::string>& names,
                                   std::string_view standardsDirectory) {
  Classification result;
  result.report = reportHeader(inputName);
  result.standards.reserve(names.size());
  const auto standard = std::make_unique_for_overwrite<ComparisonSpectrum>();
  const auto samples = std::make_unique_for_overwrite<GridSamples>();
  for (const std::string& name : names) {
    StandardOutcome outcome{name, joinPath(standardsDirectory, name), StandardStatus::CannotOpen,
                            false};
    const ComparisonRead read = readComparisonSpectrum(outcome.path.c_str(), *standard);
    if (read.opened) {
      outcome.cut = read.overflowed;
      outcome.status = putOnGrid(*standard, *samples).status;
      if (outcome.status == StandardStatus::Compared) {
        const int lag = findBestLag(program, *samples, n);
        appendReportLine(result.report, name, rmsDifference(program, *samples, n, lag), lag);
      }
    }
    result.standards.push_back(std::move(outcome));
  }
  result.entries = parseReport(result.report);
  result.ranking = rankReport(result.entries);
  return result;
}

AutoRun runAutoClassification(const std::string& inputPath, std::string_view listDirectory,
                              std::string_view standardsDirectory) {
  AutoRun run{RunFailure::None, {}, false, {}, {}, {}, {}};
  const std::string_view inputName = fileNameOf(inputPath);
  const ReportNames names = reportNamesFor(inputName);
  run.reportPath = joinPath(listDirectory, names.reportName);

  const auto input = std::make_unique_for_overwrite<ComparisonSpectrum>();
  const ComparisonRead read = readComparisonSpectrum(inputPath.c_str(), *input);
  if (!read.opened) {
    run.failure = RunFailure::InputUnreadable;
    run.failedPath = inputPath;
    return run;
  }
  run.inputCut = read.overflowed;
  const auto program = std::make_unique_for_overwrite<GridSamples>();
  const OnGrid onGrid = putOnGrid(*input, *program);
  if (onGrid.status == StandardStatus::TooFewPoints) {
    run.failure = RunFailure::InputTooShort;
    run.failedPath = inputPath;
    return run;
  }
  if (onGrid.status != StandardStatus::Compared || onGrid.gridCount < kMinProgramGridCount) {
    run.failure = RunFailure::InputOutsideGrid;
    run.failedPath = inputPath;
    return run;
  }

  const std::string listPath = joinPath(listDirectory, names.listName);
  std::string list;
  if (!readWholeFile(listPath, list)) {
    run.failure = RunFailure::ListUnreadable;
    run.failedPath = listPath;
    return run;
  }
  run.classification = classifyAgainstList(*program, onGrid.gridCount, inputName,
                                           parseStandardsList(list), standardsDirectory);
  if (!replaceFileContents(run.reportPath.c_str(), run.classification.report)) {
    run.failure = RunFailure::ReportUnwritable;
    run.failedPath = run.reportPath;
    return run;
  }
  const Classification& c = run.classification;
  if (c.ranking.best >= 0)
    run.bestPath = joinPath(standardsDirectory, c.entries[c.ranking.best].name);
  if (c.ranking.second >= 0) {
    run.secondPath = joinPath(standardsDirectory, c.entries[c.ranking.second].name);
  }
  return run;
}
