// The classification run without any window: the program spectrum against every standard of a
// list, the report, and the two closest standards. The Auto command and a batch runner share it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "classify/comparison_grid.h"
#include "classify/flux_level.h"
#include "classify/report.h"
#include "classify/standard_spectrum.h"

// Fewer grid samples leave the difference without terms: every standard would score 0.
constexpr int kMinProgramGridCount = kSkippedDifferenceSamples + 1;

enum class StandardStatus {
  Compared,      // its line is in the report
  CannotOpen,    // no readable plain file at its path
  TooFewPoints,  // fewer than two points: nothing to interpolate
  OutsideGrid,   // no sample of the grid lies within its reach
  Descending,    // its wavelengths descend, so no grid point finds a bracket
};

struct StandardOutcome {
  std::string name;  // as listed
  std::string path;  // the standards directory, '/', the name
  StandardStatus status;
  bool cut;  // it held more points than are read; the first kMaxComparisonPoints were compared
  std::string layoutNote = {};  // the choice its FITS layout held, for a warning; else empty
  float fluxLevel = 0.0f;       // gridFluxLevel over its grid count, when Compared
};

struct Classification {
  std::string report;                      // header and one line per compared standard
  std::vector<StandardOutcome> standards;  // every name of the list, in list order
  std::vector<ReportEntry> entries;        // the report read back, in list order
  Ranking ranking;                         // indices into entries
};

// A standard read and put on the grid once, to be compared with any number of program spectra.
struct PreparedStandard {
  StandardOutcome outcome;
  GridSamples samples;  // every sample defined; meaningful when outcome.status is Compared
};

// Reads the standard `name` from `standardsDirectory` and puts it on the grid; `scratch` holds
// its points while it is read.
void prepareStandard(std::string_view name, std::string_view standardsDirectory,
                     ComparisonSpectrum& scratch, PreparedStandard& into);

// Appends the standard's report line when it can be compared, and nothing else: for a caller
// that says once per run which standards could not be compared.
void appendStandardLine(std::string& report, const GridSamples& program, int n,
                        const PreparedStandard& standard);

// Adds a standard to a classification in progress: its report line when it can be compared,
// its outcome in any case. Standards are added in list order after the report's header.
void addStandard(Classification& classification, const GridSamples& program, int n,
                 const PreparedStandard& standard);

// Reads the finished report back and ranks it, as Auto does to find its results.
void rankClassification(Classification& classification);

// Widens `range` by the standard's level when it was compared.
void includeStandardLevel(FluxRange& range, const StandardOutcome& standard);

// The program's level (samples 0 .. n - 1) against `standards`, the levels of the standards it
// was compared with, for a ranked classification whose figures raise no doubt of their own
// (figureDoubt None); figures that tell nothing already say so, and pass here.
FluxLevelCheck fluxLevelOfResult(const Classification& classification, const FluxRange& standards,
                                 const GridSamples& program, int n);

// Compares the program samples (grid count n, kMinProgramGridCount .. kGridPointCount) with the
// standard at `standardsDirectory`/name for each name, in list order, and ranks the report
// that results. Reads the standards; writes nothing.
Classification classifyAgainstList(const GridSamples& program, int n, std::string_view inputName,
                                   const std::vector<std::string>& names,
                                   std::string_view standardsDirectory);

enum class RunFailure {
  None,
  InputUnreadable,   // failedPath: the program spectrum
  InputTooShort,     // fewer than two points
  InputOutsideGrid,  // covers less than kMinProgramGridCount samples of the grid
  InputDescends,     // its wavelengths descend
  InputIsItsReport,  // failedPath: the program spectrum, the very file its report would replace
  InputOutOfLine,    // failedPath: the program spectrum, its fluxes in other units than the list's
  ListUnreadable,    // failedPath: the standards list
  ReportUnwritable,  // failedPath: the report
};

// The program spectrum on the grid, or why it cannot be compared.
struct ProgramOnGrid {
  RunFailure failure;   // None, InputUnreadable, InputTooShort, InputOutsideGrid, InputDescends
  bool cut;             // it held more points than are read
  int gridCount;        // its grid count n, when failure is None
  ComparisonRead read;  // how the file was read: why not, when failure is InputUnreadable
};

// Reads the program spectrum at `inputPath` and puts it on the grid into `samples`.
ProgramOnGrid prepareProgram(const std::string& inputPath, GridSamples& samples);

// Puts a program spectrum already read (`read` telling how) on the grid into `samples`, as
// prepareProgram does with the file's points.
ProgramOnGrid programOnGrid(const ComparisonSpectrum& input, const ComparisonRead& read,
                            GridSamples& samples);

struct AutoRun {
  RunFailure failure;
  std::string failedPath;
  std::string failedReason;  // why the report could not be written, a sentence; else empty
  bool inputCut;             // the program spectrum held more points than are read
  std::string reportPath;
  std::vector<std::string> repeatedStandards;  // names the list holds more than once, each once
  Classification classification;
  FluxLevelCheck fluxLevel;  // the program's level against the compared standards'
  std::string bestPath;    // the closest standard's file; empty when there is no result
  std::string secondPath;  // the runner-up's; empty when there is none
};

// Whether writing the report at `reportPath` would replace the program spectrum at `inputPath`
// itself (an input named like a report, in the folder its report goes to).
bool reportReplacesInput(const std::string& inputPath, const std::string& reportPath);

// The whole run for the program spectrum at `inputPath`: its file name chooses the standards
// list in `listDirectory` and names the report, written there whole or not at all (an old
// report stays when the run fails). A program spectrum whose figures would give a result but
// whose fluxes lie far from every standard's is refused (InputOutOfLine) with no report. A
// standard the list names more than once is compared once, at its first place. Changes no
// current directory and shows nothing.
AutoRun runAutoClassification(const std::string& inputPath, std::string_view listDirectory,
                              std::string_view standardsDirectory);
