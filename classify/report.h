// The texts of a classification run: the standards list it reads, the report it writes and
// reads back, and the names of both. Touches no file and no window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

constexpr float kNoResultValue = 10000.0f;  // a report value must lie below this to be a result

// The names of a standards list in list order: the words of the text, separated by blanks, tabs
// and line ends (and NUL bytes, which no file name holds). A name is taken whole.
std::vector<std::string> parseStandardsList(std::string_view text);

// The names in list order, each at its first place only; the names dropped as repeats go to
// `repeated`, each once. A standard listed twice would otherwise be its own runner-up.
std::vector<std::string> firstOfEachName(const std::vector<std::string>& names,
                                         std::vector<std::string>& repeated);

// The first line of a report: "autoclass output for: <input name>\n".
std::string reportHeader(std::string_view inputName);

// Appends "%20s %f %d\n": the name right-aligned in 20 characters (a longer one whole), the
// value with six decimals and the lag, always with '.' as the decimal point.
void appendReportLine(std::string& report, std::string_view name, float value, int lag);

// The value as appendReportLine writes it (six decimals), as the double that text stands for: for
// a caller that hands figures on as numbers and must give the report's own.
double writtenValue(float value);

struct ReportEntry {
  std::string name;  // as listed
  float value;       // as written, with six decimals
  int lag;           // grid samples
};

// The entries of a report after its first line ("%s %f %d" each, separated by white space), up
// to the end of the text or the first entry that does not read as a name, a number and a whole
// number.
std::vector<ReportEntry> parseReport(std::string_view text);

struct Ranking {
  int best;    // index of the entry with the lowest value below 10000, the first of equals; -1
  int second;  // the entry with the next lowest value below 10000 after it; -1 if none
};

// Ranks the entries by the values as written: the best is the first strictly lowest value
// below kNoResultValue; the second the lowest among the others, again the first of equals.
Ranking rankReport(const std::vector<ReportEntry>& entries);

// Why a report's figures may not tell the standards apart.
enum class FigureDoubt {
  None,        // a best result, its value written for it alone (or nothing compared at all)
  NoResult,    // standards were compared, and none differs by less than kNoResultValue
  LowestTied,  // the lowest value is written for more than one standard
};

// The doubt the ranked entries leave; both cases most often mean the spectra are not normalised.
FigureDoubt figureDoubt(const std::vector<ReportEntry>& entries, const Ranking& ranking);

// How many entries hold the best entry's value; 0 when there is no best.
int lowestTieCount(const std::vector<ReportEntry>& entries, const Ranking& ranking);

// What the input's file name chooses: the letter after its last '.' picks the list ("r":
// "stan.rec", "n": "stan.nor", any other letter or none: "stan.rec") and the report's last
// letter ("r" or "n", any other: "r", for the list it was made with); the report is the name up
// to its last '.' (or the whole name without one) followed by ".aco" and that letter.
struct ReportNames {
  std::string listName;
  std::string reportName;
};
ReportNames reportNamesFor(std::string_view inputFileName);
