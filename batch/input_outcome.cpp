// One input of a run: classified against its list and its report written, or the report read
// back, with the row it gives the summary or the reason it failed.
#include "batch/input_outcome.h"

#include <memory>
#include <string>
#include <vector>

#include "batch/done_report.h"
#include "runs/message_text.h"
#include "classify/classification_run.h"
#include "classify/paths.h"
#include "classify/report.h"
#include "classify/standard_spectrum.h"
#include "workspace/file_replace.h"
#include "workspace/spectrum_read_failure.h"

namespace {

SummaryResult resultOf(const std::vector<ReportEntry>& entries, int index) {
  if (index < 0) return {};
  const ReportEntry& entry = entries[static_cast<std::size_t>(index)];
  // The value as the report writes it: "%f" of the value Auto compares.
  std::string line;
  appendReportLine(line, "", entry.value, entry.lag);
  const std::size_t valueStart = line.find_first_not_of(' ');
  const std::size_t valueEnd = line.find(' ', valueStart);
  return {entry.name, line.substr(valueStart, valueEnd - valueStart), std::to_string(entry.lag)};
}

// The row of Auto's two results.
SummaryRow rowOf(const std::string& input, const Classification& classification) {
  const std::vector<ReportEntry>& entries = classification.entries;
  const Ranking& ranking = classification.ranking;
  return {input, resultOf(entries, ranking.best), resultOf(entries, ranking.second)};
}

// The report of one input against its list, as Auto writes it, with Auto's reading of it; false
// with a reason when the input cannot be compared or its fluxes are in other units than the
// standards'. `cut` tells whether only part of the input could be compared, `layoutNote` the
// choice its FITS layout held (empty: none).
bool classifyInput(const PlannedInput& input, const StandardLibrary& library,
                   Classification& classification, std::string& failure, bool& cut,
                   std::string& layoutNote) {
  const auto program = std::make_unique_for_overwrite<GridSamples>();
  const ProgramOnGrid onGrid = prepareProgram(input.path, *program);
  layoutNote = onGrid.read.layoutNote;
  if (onGrid.failure != RunFailure::None) {
    failure = programFailureText(onGrid);
    return false;
  }
  cut = onGrid.cut;
  classification.report = reportHeader(fileNameOf(input.path));
  FluxRange levels;
  // The standards that cannot be compared are said once for the run, not kept for each input.
  for (const PreparedStandard* standard : library.byList.at(input.standards)) {
    appendStandardLine(classification.report, *program, onGrid.gridCount, *standard);
    includeStandardLevel(levels, standard->outcome);
  }
  rankClassification(classification);
  const FluxLevelCheck level =
      fluxLevelOfResult(classification, levels, *program, onGrid.gridCount);
  if (level.outOfLine)
    failure = "its " + fluxLevelReason(level) + "; it is most likely not normalised";
  return !level.outOfLine;
}

// Why the figures of a report tell nothing, as the end of a message; empty when they do.
std::string doubtText(const Classification& classification, bool withReport) {
  const std::vector<ReportEntry>& entries = classification.entries;
  const Ranking& ranking = classification.ranking;
  std::string doubt;
  switch (figureDoubt(entries, ranking)) {
    case FigureDoubt::NoResult:
      doubt = "no standard differs by less than 10000";
      break;
    case FigureDoubt::LowestTied:
      doubt = "the lowest difference, " + resultOf(entries, ranking.best).value +
              ", is shared by " + std::to_string(lowestTieCount(entries, ranking)) +
              " standards, so the figures cannot tell them apart";
      break;
    case FigureDoubt::None:
      return {};
  }
  return doubt + (withReport ? " (see its report)" : "") +
         "; the spectra are most likely not normalised";
}

// Whether the reader keeps only part of the spectrum at `path`: a report read back as done does
// not say so, and the row must be left out as it was by the run that wrote the report.
bool readInPart(const std::string& path) {
  const auto spectrum = std::make_unique_for_overwrite<ComparisonSpectrum>();
  return readComparisonSpectrum(path.c_str(), *spectrum).overflowed;
}

// Writes the report of `input`; false with the reason in outcome.failure.
bool writeReport(const PlannedInput& input, const std::string& report, Outcome& outcome) {
  std::string reason;
  outcome.reportWritten = writeGeneratedFile(input.reportPath.c_str(), report, &reason);
  if (!outcome.reportWritten) {
    outcome.failure = "the report " + input.reportPath + " cannot be written: " + clauseOf(reason);
  }
  return outcome.reportWritten;
}

}  // namespace

std::string programFailureText(const ProgramOnGrid& onGrid) {
  switch (onGrid.failure) {
    case RunFailure::InputUnreadable:
      return spectrumReadFailureText(readFailureOf(onGrid.read));
    case RunFailure::InputTooShort:
      // A file with no data line is told as every reader tells it.
      return onGrid.read.noDataLine ? spectrumReadFailureText(readFailureOf(onGrid.read))
                                    : "has fewer than two points";
    case RunFailure::InputOutsideGrid:
      return "covers too little of 3800 to 4610 angstrom to be compared";
    case RunFailure::InputDescends:
      return "its wavelengths descend; write them in ascending order to compare it";
    default:
      return "cannot be classified";
  }
}

Outcome runInput(const PlannedInput& input, const StandardLibrary& library, bool skipDone) {
  const bool withReport = !input.reportPath.empty();
  Outcome outcome;
  Classification classification;
  bool cut = false;
  if (breaksSummaryRow(input.path)) {
    outcome.failure = kNameBreaksRow;
  } else if (skipDone && withReport && readDoneReport(input, library, classification.report)) {
    rankClassification(classification);
    outcome.classified = true;
    cut = readInPart(input.path);
  } else if (classifyInput(input, library, classification, outcome.failure, cut,
                           outcome.layoutNote)) {
    outcome.classified = !withReport || writeReport(input, classification.report, outcome);
  }
  if (outcome.classified) {
    // The report stands as written; the row would pass off an arbitrary standard as the best.
    outcome.failure = cut ? partlyReadReason() + (withReport ? " (see its report)" : "")
                          : doubtText(classification, withReport);
    outcome.classified = outcome.failure.empty();
  }
  if (outcome.classified) outcome.row = rowOf(input.path, classification);
  return outcome;
}
