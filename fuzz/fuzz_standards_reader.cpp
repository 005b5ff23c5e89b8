// Feeds arbitrary bytes to the standards-list and report readers: the list's names hold no
// separator and are found in the text in order; the report read back from the bytes ranks within
// its entries; and a report written from the list's names reads back to those names, values and
// lags. Any disagreement aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "classify/report.h"

namespace {

void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "disagreement: %s\n", what);
    std::abort();
  }
}

bool isSeparator(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r') || c == '\0';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);

  const std::vector<std::string> names = parseStandardsList(text);
  std::size_t at = 0;
  for (const std::string& name : names) {
    require(!name.empty(), "empty name");
    for (char c : name) require(!isSeparator(c), "separator in a name");
    const std::size_t found = text.find(name, at);
    require(found != std::string_view::npos, "name not in the text in order");
    at = found + name.size();
  }

  const std::vector<ReportEntry> read = parseReport(text);
  const Ranking ranking = rankReport(read);
  require(ranking.best >= -1 && ranking.best < static_cast<int>(read.size()), "best in range");
  require(ranking.second >= -1 && ranking.second < static_cast<int>(read.size()),
          "second in range");
  require(ranking.second == -1 || ranking.second != ranking.best, "second is not the best");
  if (ranking.best >= 0) require(read[ranking.best].value < kNoResultValue, "best below limit");

  // Values and lags taken from the bytes, so that odd floats (huge, tiny) are written too.
  std::string report = reportHeader(text.substr(0, text.find('\n')));
  std::vector<ReportEntry> written;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::uint8_t b = bytes[i % size];
    const float value = static_cast<float>(b) * (b % 2 ? 1e-7f : 1e30f);
    const int lag = b % 41 - 20;
    appendReportLine(report, names[i], value, lag);
    written.push_back({names[i], value, lag});
  }
  const std::vector<ReportEntry> back = parseReport(report);
  require(back.size() == written.size(), "entries read back");
  for (std::size_t i = 0; i < back.size(); ++i) {
    require(back[i].name == written[i].name, "name read back");
    require(back[i].lag == written[i].lag, "lag read back");
    char expected[64];
    char got[64];
    std::snprintf(expected, sizeof expected, "%f", static_cast<double>(written[i].value));
    std::snprintf(got, sizeof got, "%f", static_cast<double>(back[i].value));
    require(std::string(expected) == got, "value read back to six decimals");
  }
  return 0;
}
