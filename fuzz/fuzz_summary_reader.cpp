// Feeds arbitrary bytes to the reader of shard summaries (korva-classify --merge): a text it
// accepts must write back to the same rows, and a merge must give rows in input order, each
// input once. Any disagreement aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runs/summary_table.h"

namespace {

void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "disagreement: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<SummaryRow> rows;
  std::string error;
  bool withTypes = false;
  if (!parseSummary(text, rows, withTypes, error)) {
    require(!error.empty(), "a refusal gives its reason");
    return 0;
  }
  const std::string written = formatSummary(rows, withTypes);
  std::vector<SummaryRow> again;
  bool typedAgain = false;
  require(parseSummary(written, again, typedAgain, error), "a written summary reads back");
  require(typedAgain == withTypes, "a written summary keeps its type columns");
  require(formatSummary(again, typedAgain) == written,
          "a written summary reads back to the same rows");
  std::vector<TableRow> cells, merged;
  for (const SummaryRow& row : rows) cells.push_back(tableRowOf(row, withTypes));
  std::vector<std::string> repeated;
  if (mergeSummaryRows(cells, merged, repeated, error)) {
    for (std::size_t i = 1; i < merged.size(); ++i) {
      require(merged[i - 1].input < merged[i].input, "merged rows in input order, each once");
    }
    require(merged.size() + repeated.size() <= rows.size(), "a repeated input had two rows");
  } else {
    require(!error.empty(), "a refused merge gives its reason");
  }
  return 0;
}
