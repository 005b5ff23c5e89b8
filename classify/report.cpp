/*
 * Converts between text and the figures of a classification, and ranks those figures. A report is
 * reportHeader's line followed by appendReportLine's lines; parseReport reads that text back into
 * entries. rankReport returns indexes into those entries, so lowestTieCount and figureDoubt must
 * be given the same vector the ranking came from. Values read back carry six decimals, so ranking
 * and ties follow the written figures rather than the full floats.
 */
#include "classify/report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <system_error>

namespace {

constexpr std::size_t kNameField = 20;

bool isSeparator(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r') || c == '\0';
}

// The next word from `at`, or an empty view at the end; `at` moves past it.
std::string_view nextWord(std::string_view text, std::size_t& at) {
  while (at < text.size() && isSeparator(text[at])) ++at;
  const std::size_t begin = at;
  while (at < text.size() && !isSeparator(text[at])) ++at;
  // Empty only when the text has run out, which is what ends the callers' loops.
  return text.substr(begin, at - begin);
}

}  // namespace

std::vector<std::string> parseStandardsList(std::string_view text) {
  std::vector<std::string> names;
  std::size_t at = 0;
  for (std::string_view word = nextWord(text, at); !word.empty(); word = nextWord(text, at)) {
    names.emplace_back(word);
  }
  return names;
}

std::vector<std::string> firstOfEachName(const std::vector<std::string>& names,
                                         std::vector<std::string>& repeated) {
  std::vector<std::string> first;
  // Both sets view the strings inside `names`, which must stay unchanged while they are in use.
  std::set<std::string_view> seen;
  std::set<std::string_view> told;
  for (const std::string& name : names) {
    if (seen.insert(name).second) {
      first.push_back(name);
    } else if (told.insert(name).second) {
      // Names a, b, a, a return a, b and add a single a to `repeated`, which is appended to and
      // not cleared.
      repeated.push_back(name);
    }
  }
  return first;
}

std::string reportHeader(std::string_view inputName) {
  std::string header = "autoclass output for: ";
  header.append(inputName);
  header.push_back('\n');
  return header;
}

double writtenValue(float value) {
  // Below 1e9 a float times 1e6 is exact in a double, so rounding it to the nearest integer, ties
  // to even as the fixed notation rounds, gives the text's digits; above, the float is a whole
  // number.
  constexpr double kMicro = 1e6;
  const double figure = static_cast<double>(value);
  // Written as a negation so that NaN, like infinity, is returned unchanged.
  if (!(std::fabs(figure) < 1e9)) return figure;
  // For 0.1234567 the product is about 123456.7, which rounds to 123457 and gives 0.123457.
  return std::nearbyint(figure * kMicro) / kMicro;
}

void appendReportLine(std::string& report, std::string_view name, float value, int lag) {
  if (name.size() < kNameField) report.append(kNameField - name.size(), ' ');
  report.append(name);
  report.push_back(' ');
  // Room for the widest float in fixed notation with six decimals.
  char number[64];
  // The largest float takes 39 digits, a point, six decimals and perhaps a sign, 47 characters in
  // all, so the conversion cannot run out of room.
  auto formatted = std::to_chars(number, number + sizeof number, static_cast<double>(value),
                                 std::chars_format::fixed, 6);
  report.append(number, formatted.ptr);
  report.push_back(' ');
  formatted = std::to_chars(number, number + sizeof number, lag);
  report.append(number, formatted.ptr);
  report.push_back('\n');
}

std::vector<ReportEntry> parseReport(std::string_view text) {
  std::vector<ReportEntry> entries;
  // The whole first line is the header, however long the input name that it carries.
  const std::size_t headerEnd = text.find('\n');
  if (headerEnd == std::string_view::npos) return entries;
  std::size_t at = headerEnd + 1;
  for (;;) {
    const std::string_view name = nextWord(text, at);
    const std::string_view valueText = nextWord(text, at);
    const std::string_view lagText = nextWord(text, at);
    // A line cut short at the end of the text yields no third word and is dropped; the entries
    // before it are kept.
    if (lagText.empty()) break;
    ReportEntry entry{std::string(name), 0.0f, 0};
    const auto value =
        std::from_chars(valueText.data(), valueText.data() + valueText.size(), entry.value);
    const auto lag = std::from_chars(lagText.data(), lagText.data() + lagText.size(), entry.lag);
    // from_chars stops quietly at the first character it cannot use, so "1.5x" would read as 1.5;
    // requiring both conversions to reach the end of their word rejects it.
    const bool whole = value.ptr == valueText.data() + valueText.size() &&
                       lag.ptr == lagText.data() + lagText.size();
    if (value.ec != std::errc() || lag.ec != std::errc() || !whole) break;
    entries.push_back(std::move(entry));
  }
  return entries;
}

Ranking rankReport(const std::vector<ReportEntry>& entries) {
  Ranking ranking{-1, -1};
  // Starting at the limit with a strict comparison leaves out 10000 itself and NaN, and keeps the
  // first of equal values.
  float bestValue = kNoResultValue;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].value < bestValue) {
      bestValue = entries[i].value;
      ranking.best = static_cast<int>(i);
    }
  }
  float secondValue = kNoResultValue;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Only the best entry's index is excluded, not its value: 0.5 and 0.5 give best 0 and second
    // 1. Without a best, no value is below the limit, so second stays -1 too.
    if (static_cast<int>(i) != ranking.best && entries[i].value < secondValue) {
      secondValue = entries[i].value;
      ranking.second = static_cast<int>(i);
    }
  }
  return ranking;
}

int lowestTieCount(const std::vector<ReportEntry>& entries, const Ranking& ranking) {
  if (ranking.best < 0) return 0;
  const float lowest = entries[static_cast<std::size_t>(ranking.best)].value;
  // Exact equality suffices for parsed entries: 0.1234561 and 0.1234564 are both written 0.123456
  // and read back as the same float. The count includes the best entry itself.
  return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                        [&](const ReportEntry& e) { return e.value == lowest; }));
}

FigureDoubt figureDoubt(const std::vector<ReportEntry>& entries, const Ranking& ranking) {
  // Tested first because an empty report also ranks as -1 and would otherwise be taken for
  // NoResult.
  if (entries.empty()) return FigureDoubt::None;
  if (ranking.best < 0) return FigureDoubt::NoResult;
  return lowestTieCount(entries, ranking) > 1 ? FigureDoubt::LowestTied : FigureDoubt::None;
}

ReportNames reportNamesFor(std::string_view inputFileName) {
  // "star.n01" gives "stan.nor" and "star.acon"; "star." has no letter after the dot and gives
  // "stan.rec" and "star.acor".
  const std::size_t dot = inputFileName.rfind('.');
  const char letter = dot != std::string_view::npos && dot + 1 < inputFileName.size()
                          ? inputFileName[dot + 1]
                          : '\0';
  const bool normalised = letter == 'n';
  ReportNames names;
  names.listName = normalised ? "stan.nor" : "stan.rec";
  // Without a dot the length is npos, so substr takes the whole name.
  names.reportName = std::string(inputFileName.substr(0, dot));
  names.reportName += normalised ? ".acon" : ".acor";
  return names;
}
