/*
 * Scores a program spectrum against listed standards on one common wavelength grid, ranks them and
 * writes the report. runAutoClassification drives the run: the program first, then the list, each
 * standard in turn, the ranking, the flux level check and last the report file. A step that fails
 * ends the run there, so an old report is replaced only after all the checks have passed. Programs
 * and standards go through the same putOnGrid, and the ranking is read back from the report text,
 * so the header and all lines must be in place before rankClassification.
 */
#include "classify/classification_run.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "classify/matching.h"
#include "classify/paths.h"
#include "classify/resample.h"
#include "classify/standard_spectrum.h"
#include "classify/whole_file.h"
#include "workspace/file_replace.h"

namespace {

// Whether the wavelengths never rise and do fall: a spectrum written from red to blue.
bool descending(const ComparisonSpectrum& spectrum) {
  // Needs at least one point, which putOnGrid ensures by its count check. Equal neighbours are
  // allowed: 4000, 4000, 3900 descends, but 4000, 4000 does not, because the last must lie below
  // the first.
  const float* x = spectrum.wavelength;
  for (int i = 1; i < spectrum.count; ++i) {
    if (x[i] > x[i - 1]) return false;
  }
  return x[spectrum.count - 1] < x[0];
}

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
  // A negative lastComputed means that no grid sample could be computed, so the samples must not
  // be used.
  if (coverage.lastComputed < 0) {
    // Such a file may well cover the grid, in the wrong order: say so rather than "outside".
    return {descending(spectrum) ? StandardStatus::Descending : StandardStatus::OutsideGrid,
            coverage.gridCount};
  }
  // One computed sample is enough here; programOnGrid asks for more from a program spectrum.
  return {StandardStatus::Compared, coverage.gridCount};
}

}  // namespace

void prepareStandard(std::string_view name, std::string_view standardsDirectory,
                     ComparisonSpectrum& scratch, PreparedStandard& into) {
  // The caller reuses `into` for standard after standard, so the whole outcome is overwritten
  // first, clearing the last one's note and level. Starting at CannotOpen makes the early return
  // below correct as it stands.
  into.outcome = {std::string(name), joinPath(standardsDirectory, name), StandardStatus::CannotOpen,
                  false};
  const ComparisonRead read = readComparisonSpectrum(into.outcome.path.c_str(), scratch);
  if (!read.opened) return;
  into.outcome.cut = read.overflowed;
  into.outcome.layoutNote = read.layoutNote;
  const OnGrid onGrid = putOnGrid(scratch, into.samples);
  into.outcome.status = onGrid.status;
  if (onGrid.status == StandardStatus::Compared) {
    into.outcome.fluxLevel = gridFluxLevel(into.samples, onGrid.gridCount);
  }
}

void appendStandardLine(std::string& report, const GridSamples& program, int n,
                        const PreparedStandard& standard) {
  // The samples may still be those of an earlier standard when this one was not compared, so the
  // status decides whether they are read.
  if (standard.outcome.status != StandardStatus::Compared) return;
  // n is the grid count of the program, not of the standard.
  const StandardMatch match = matchStandard(program, standard.samples, n);
  appendReportLine(report, standard.outcome.name, match.rms, match.lag);
}

void addStandard(Classification& classification, const GridSamples& program, int n,
                 const PreparedStandard& standard) {
  appendStandardLine(classification.report, program, n, standard);
  // Standards that were not compared are kept here but have no report line, so indices into
  // `standards` and `entries` differ: if the second of three cannot be opened, the third is
  // standards[2] but entries[1].
  classification.standards.push_back(standard.outcome);
}

void rankClassification(Classification& classification) {
  // Ranking uses the values as the report prints them, so two differences that print alike rank as
  // equal, even if they differed before rounding.
  classification.entries = parseReport(classification.report);
  classification.ranking = rankReport(classification.entries);
}

void includeStandardLevel(FluxRange& range, const StandardOutcome& standard) {
  // A standard that was not compared still has the level 0, which would wrongly stretch the range
  // downwards.
  if (standard.status == StandardStatus::Compared) includeFluxLevel(range, standard.fluxLevel);
}

FluxLevelCheck fluxLevelOfResult(const Classification& classification, const FluxRange& standards,
                                 const GridSamples& program, int n) {
  if (figureDoubt(classification.entries, classification.ranking) != FigureDoubt::None ||
      classification.ranking.best < 0) {
    return {};
  }
  return checkFluxLevel(program, n, standards);
}

Classification classifyAgainstList(const GridSamples& program, int n, std::string_view inputName,
                                   const std::vector<std::string>& names,
                                   std::string_view standardsDirectory) {
  Classification result;
  result.report = reportHeader(inputName);
  result.standards.reserve(names.size());
  // One standard at a time, in the same storage for each.
  const auto scratch = std::make_unique_for_overwrite<ComparisonSpectrum>();
  // Only the outcome's strings start in a usable state; the samples stay uninitialised until
  // prepareStandard fills them.
  const auto standard = std::make_unique_for_overwrite<PreparedStandard>();
  for (const std::string& name : names) {
    prepareStandard(name, standardsDirectory, *scratch, *standard);
    addStandard(result, program, n, *standard);
  }
  rankClassification(result);
  return result;
}

ProgramOnGrid prepareProgram(const std::string& inputPath, GridSamples& samples) {
  const auto input = std::make_unique_for_overwrite<ComparisonSpectrum>();
  const ComparisonRead read = readComparisonSpectrum(inputPath.c_str(), *input);
  // `read` goes along with the failure so that the caller can tell why the file was not read.
  if (!read.opened) return {RunFailure::InputUnreadable, false, 0, read};
  return programOnGrid(*input, read, samples);
}

ProgramOnGrid programOnGrid(const ComparisonSpectrum& input, const ComparisonRead& read,
                            GridSamples& samples) {
  const OnGrid onGrid = putOnGrid(input, samples);
  if (onGrid.status == StandardStatus::TooFewPoints) {
    return {RunFailure::InputTooShort, read.overflowed, 0, read};
  }
  if (onGrid.status == StandardStatus::Descending) {
    return {RunFailure::InputDescends, read.overflowed, 0, read};
  }
  // Unlike a standard, a program that reaches the grid is still refused when it covers fewer than
  // kMinProgramGridCount samples, since every standard would then score 0.
  if (onGrid.status != StandardStatus::Compared || onGrid.gridCount < kMinProgramGridCount) {
    return {RunFailure::InputOutsideGrid, read.overflowed, 0, read};
  }
  return {RunFailure::None, read.overflowed, onGrid.gridCount, read};
}

bool reportReplacesInput(const std::string& inputPath, const std::string& reportPath) {
  std::error_code ignored;  // a report that does not exist yet replaces nothing
  // Compares the files themselves rather than the spelling of the paths, so "a/../x" and "x", or a
  // link and its target, count as the same. An error gives false.
  return std::filesystem::equivalent(inputPath, reportPath, ignored);
}

AutoRun runAutoClassification(const std::string& inputPath, std::string_view listDirectory,
                              std::string_view standardsDirectory) {
  AutoRun run{RunFailure::None, {}, {}, false, {}, {}, {}, {}, {}, {}};
  const std::string_view inputName = fileNameOf(inputPath);
  const ReportNames names = reportNamesFor(inputName);
  run.reportPath = joinPath(listDirectory, names.reportName);
  // Tested before anything is read or written, so the input cannot be lost to its own report.
  if (reportReplacesInput(inputPath, run.reportPath)) {
    run.failure = RunFailure::InputIsItsReport;
    run.failedPath = inputPath;
    return run;
  }

  const auto program = std::make_unique_for_overwrite<GridSamples>();
  const ProgramOnGrid onGrid = prepareProgram(inputPath, *program);
  run.inputCut = onGrid.cut;
  if (onGrid.failure != RunFailure::None) {
    run.failure = onGrid.failure;
    run.failedPath = inputPath;
    return run;
  }

  const std::string listPath = joinPath(listDirectory, names.listName);
  std::string list, tooLarge;
  if (!readStandardsListFile(listPath, list, tooLarge)) {
    run.failure = RunFailure::ListUnreadable;
    run.failedPath = listPath;
    return run;
  }
  // Duplicates go before the comparison: a standard compared twice would tie with itself, and
  // could pass for its own runner-up.
  const std::vector<std::string> standards =
      firstOfEachName(parseStandardsList(list), run.repeatedStandards);
  run.classification =
      classifyAgainstList(*program, onGrid.gridCount, inputName, standards, standardsDirectory);
  FluxRange levels;
  for (const StandardOutcome& standard : run.classification.standards) {
    includeStandardLevel(levels, standard);
  }
  // Needs the finished ranking and the levels of all compared standards, so it cannot move into
  // the loop that compares them.
  run.fluxLevel = fluxLevelOfResult(run.classification, levels, *program, onGrid.gridCount);
  if (run.fluxLevel.outOfLine) {
    run.failure = RunFailure::InputOutOfLine;
    run.failedPath = inputPath;
    return run;
  }
  // From here on a failure still leaves the result paths empty, because they are set only once the
  // report is written.
  if (!replaceFileContents(run.reportPath.c_str(), run.classification.report, &run.failedReason)) {
    run.failure = RunFailure::ReportUnwritable;
    run.failedPath = run.reportPath;
    return run;
  }
  const Classification& c = run.classification;
  // The ranking gives a negative index when there is no such result, and it indexes `entries`, not
  // `standards`.
  if (c.ranking.best >= 0)
    run.bestPath = joinPath(standardsDirectory, c.entries[c.ranking.best].name);
  if (c.ranking.second >= 0) {
    run.secondPath = joinPath(standardsDirectory, c.entries[c.ranking.second].name);
  }
  return run;
}
