/*
 * Runs the classification for the spectrum in slot 1 and turns its outcome into loaded slots and
 * message text. The command resolves the input and standards paths, hands them to
 * runAutoClassification, and then either shows the failure and stops, or loads the results and
 * shows the notices. The text builders work from the finished AutoRun and return an empty string
 * when they have nothing to tell, which is how the command knows that no box is needed. The start
 * directory ties it together: relative paths are resolved against it, and the list and report are
 * placed in it.
 */
#include "classify/auto_command.h"

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "classify/classification_run.h"
#include "classify/paths.h"
#include "classify/standard_types.h"
#include "workspace/slot_commands.h"

namespace {

constexpr char kCaption[] = "Auto";
// Slot indices count from 0 while the messages count from 1: index 0 is "File 1", 1 is "File 2"
// and 2 is "File 3".
constexpr int kProgramSlot = 1;
constexpr int kBestSlot = 0;
constexpr int kSecondSlot = 2;
constexpr std::size_t kNamesShown = 12;  // per group of skipped standards; the rest are counted

// With the start directory /home/a, "data/x" becomes /home/a/data/x, while "/data/x" comes back
// unchanged, as does every path when no start directory is set.
std::string fromStartDirectory(const Workspace& ws, std::string_view path) {
  if (path.starts_with('/') || ws.startDirectory[0] == '\0') return std::string(path);
  return joinPath(ws.startDirectory, path);
}

std::string programPath(const Workspace& ws) {
  const SpectrumSlot& slot = ws.slots[kProgramSlot];
  if (slot.sourcePath[0] != '\0') return fromStartDirectory(ws, slot.sourcePath);
  // dataPath may itself be relative, so the joined path is resolved once more; an absolute one
  // passes through unchanged.
  return fromStartDirectory(ws, joinPath(ws.dataPath, slot.label));
}

// Gives the message for a failed run, built from failedPath and, for some failures, failedReason
// or fluxLevel, which the run must have filled in. The switch has no default, so a compiler that
// checks enum switches can point out a new RunFailure without a text. None gives an empty string.
std::string failureText(const AutoRun& run) {
  switch (run.failure) {
    case RunFailure::InputUnreadable:
      return "Cannot open the program spectrum\n" + run.failedPath;
    case RunFailure::InputTooShort:
      return "The program spectrum holds fewer than two points:\n" + run.failedPath;
    case RunFailure::InputOutsideGrid:
      return "The program spectrum covers too little of 3800 to 4610 angstrom to be compared:\n" +
             run.failedPath;
    case RunFailure::InputDescends:
      return "The wavelengths of the program spectrum descend; write them in ascending order to "
             "compare it:\n" +
             run.failedPath;
    case RunFailure::InputIsItsReport:
      return "The program spectrum bears the name of its own report, which would replace it:\n" +
             run.failedPath +
             "\nRename it (a report's name ends in \".aco\" and a letter); nothing is written.";
    case RunFailure::InputOutOfLine:
      return "The program spectrum's " + fluxLevelReason(run.fluxLevel) +
             ": it is most likely not normalised. Divide it by its peak (Normalize, Accept) or "
             "rectify it; nothing is loaded and no report is written.\n" +
             run.failedPath;
    case RunFailure::ListUnreadable:
      return "Cannot open the standards list\n" + run.failedPath;
    case RunFailure::ReportUnwritable:
      return "Cannot write the report\n" + run.failedPath + "\n" + run.failedReason +
             "\nNothing is loaded.";
    case RunFailure::None:
      break;
  }
  return {};
}

// A heading and the paths of the standards that have `status` (or were cut), if any.
void appendGroup(std::string& text, const char* heading, const std::vector<StandardOutcome>& all,
                 bool (*belongs)(const StandardOutcome&)) {
  std::size_t count = 0;
  std::string lines;
  for (const StandardOutcome& standard : all) {
    if (!belongs(standard)) continue;
    // Counting goes on after the names stop, so that the rest can be told: 15 members give twelve
    // names and "and 3 more".
    if (++count <= kNamesShown) lines += "  " + standard.path + "\n";
  }
  if (count == 0) return;
  if (count > kNamesShown) lines += "  and " + std::to_string(count - kNamesShown) + " more\n";
  // The text so far ends in a line break, so one more makes a blank line between groups; the first
  // group gets none.
  if (!text.empty()) text += "\n";
  text += heading;
  text += "\n" + lines;
}

// A report's value as it writes it, with six decimals.
std::string sixDecimals(float value) {
  // The longest finite float needs 47 characters here: a sign, 39 digits, the point and six
  // decimals. The conversion therefore always fits, and its error code is not looked at.
  char number[64];
  const auto formatted = std::to_chars(number, number + sizeof number, static_cast<double>(value),
                                       std::chars_format::fixed, 6);
  // to_chars writes no terminating zero, so the end has to come from the returned pointer.
  return std::string(number, formatted.ptr);
}

// Figures that tell the standards nothing, and their likely cause.
std::string doubtText(const AutoRun& run) {
  const Classification& c = run.classification;
  constexpr char kCause[] =
      "The spectra are most likely not normalised: divide them by their peak (Normalize, "
      "Accept) or rectify them.\n";
  switch (figureDoubt(c.entries, c.ranking)) {
    case FigureDoubt::NoResult:
      return "No standard differs by less than 10000; nothing is loaded. See the report\n  " +
             run.reportPath + "\n" + kCause;
    case FigureDoubt::LowestTied:
      return "The lowest difference, " + sixDecimals(c.entries[c.ranking.best].value) +
             ", is shared by " + std::to_string(lowestTieCount(c.entries, c.ranking)) +
             " standards, so the figures cannot tell them apart; File 1 holds the first of them "
             "listed.\n" +
             kCause;
    case FigureDoubt::None:
      break;
  }
  return {};
}

// The published types of the two results, when the standards folder has a table of them.
std::string typesText(const AutoRun& run, std::string_view standardsDirectory) {
  const Classification& c = run.classification;
  // Without a closest standard there is no name to look up, so the table is not even read.
  if (c.ranking.best < 0) return {};
  StandardTypes types;
  std::string error;
  // A table that cannot be used is reported, but one that is merely absent adds nothing to the
  // message, since the table is optional.
  if (!readStandardTypes(standardsDirectory, types, error)) {
    return "The types table " + types.path + " cannot be used: " + error + ".\n";
  }
  if (!types.present) return {};
  std::string text = "Published types, from " + types.path + ":\n";
  const auto line = [&](const char* slot, int index) {
    const std::string& name = c.entries[static_cast<std::size_t>(index)].name;
    const std::string type = typeOfStandard(types, name);
    text += std::string("  ") + slot + ": " + name + ", " +
            (type.empty() ? "not in the table" : type) + "\n";
  };
  line("File 1", c.ranking.best);
  if (c.ranking.second >= 0) line("File 3", c.ranking.second);
  return text;
}

// Collects everything worth telling after a run that did not fail, in a fixed order: the state of
// the result, a missing second result, repeated names, a cut program spectrum, the groups of
// standards, and the published types. Each part puts a blank line before itself only when text
// precedes it, so any of them can be absent.
std::string noticeText(const AutoRun& run, std::string_view standardsDirectory) {
  const Classification& c = run.classification;
  std::string text;
  // An empty list also leaves no entries, so it has to be tested first; otherwise it would be
  // reported as standards that could not be compared.
  if (c.standards.empty()) {
    text = "The standards list names no standard; nothing is loaded.\n";
  } else if (c.entries.empty()) {
    text = "No standard could be compared; nothing is loaded.\n";
  } else {
    text = doubtText(run);
  }
  // Applies when a closest standard exists without a runner-up, as when only one standard could be
  // compared. With no closest standard either, this line is left out.
  if (c.ranking.best >= 0 && c.ranking.second < 0) {
    if (!text.empty()) text += "\n";
    text += "There is no second result; File 3 is left as it was.\n";
  }
  if (!run.repeatedStandards.empty()) {
    if (!text.empty()) text += "\n";
    text += "The standards list names these standards more than once; each was compared once:\n";
    for (const std::string& name : run.repeatedStandards) text += "  " + name + "\n";
  }
  if (run.inputCut) {
    if (!text.empty()) text += "\n";
    text += "The program spectrum holds more than " + std::to_string(kMaxComparisonPoints) +
            " points and its wavelengths do not ascend; the first " +
            std::to_string(kMaxComparisonPoints) + " were compared.\n";
  }
  appendGroup(text, "These standards could not be opened and were skipped:", c.standards,
              [](const StandardOutcome& s) { return s.status == StandardStatus::CannotOpen; });
  appendGroup(text,
              "These standards hold fewer than two points and were not compared:", c.standards,
              [](const StandardOutcome& s) { return s.status == StandardStatus::TooFewPoints; });
  appendGroup(
      text, "These standards lie outside 3800 to 4610 angstrom and were not compared:", c.standards,
      [](const StandardOutcome& s) { return s.status == StandardStatus::OutsideGrid; });
  appendGroup(text,
              "The wavelengths of these standards descend; they were not compared:", c.standards,
              [](const StandardOutcome& s) { return s.status == StandardStatus::Descending; });
  // Built at run time because it holds the limit, and kept in a named string so that the pointer
  // given to appendGroup stays valid during the call.
  const std::string cutHeading = "These standards hold more than " +
                                 std::to_string(kMaxComparisonPoints) +
                                 " points and their wavelengths do not ascend; the first " +
                                 std::to_string(kMaxComparisonPoints) + " were compared:";
  appendGroup(text, cutHeading.c_str(), c.standards,
              [](const StandardOutcome& s) { return s.cut; });
  const std::string types = typesText(run, standardsDirectory);
  if (!types.empty() && !text.empty()) text += "\n";
  return text + types;
}

}  // namespace

void runAutoCommand(Workspace& ws, HWND mainWindow, HWND plotWindow) {
  if (ws.slots[kProgramSlot].loaded != 1) return;
  const std::string input = programPath(ws);
  const std::string standards = fromStartDirectory(ws, ws.standardsPath);

  const HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  const AutoRun run = runAutoClassification(input, ws.startDirectory, standards);
  // SetCursor returns null when no cursor was set before; the arrow is then shown, since passing
  // null would remove the cursor from the screen.
  SetCursor(previous != nullptr ? previous : LoadCursorA(nullptr, IDC_ARROW));
  // Done before the failure check, so that the start directory is the current one after a failed
  // run too.
  if (ws.startDirectory[0] != '\0') SetCurrentDirectoryA(ws.startDirectory);

  // A failed run leaves both result paths empty and the slots untouched, so its message is the
  // only thing to show.
  if (run.failure != RunFailure::None) {
    MessageBoxA(mainWindow, failureText(run).c_str(), kCaption, MB_OK);
    return;
  }
  // An empty path means the ranking has no such result, and the slot then keeps what it holds.
  if (!run.bestPath.empty()) {
    loadSpectrumIntoSlot(ws, kBestSlot, run.bestPath.c_str(), mainWindow, plotWindow);
  }
  if (!run.secondPath.empty()) {
    loadSpectrumIntoSlot(ws, kSecondSlot, run.secondPath.c_str(), mainWindow, plotWindow);
  }
  // The notices come after the loads, so the box that says what File 1 holds appears once loading
  // has been tried.
  const std::string notices = noticeText(run, standards);
  if (!notices.empty()) MessageBoxA(mainWindow, notices.c_str(), kCaption, MB_OK);
}
