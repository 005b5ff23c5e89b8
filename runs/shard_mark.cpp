/*
 * Writes and parses the line that marks a shard's summary, and works out from a set of marks which
 * parts of a run are absent. shardMarkLine and readShardMark hold two halves of one format, so
 * wording changed in one must change in the other. missingShards groups marks by run, and
 * missingShardsMessage turns its result into a sentence.
 */
#include "runs/shard_mark.h"

#include <charconv>
#include <map>
#include <set>
#include <string_view>
#include <utility>

namespace {

// Parts of a run named in a message at most, when more are missing.
constexpr std::size_t kMissingShardsNamed = 8;

// A number at the start of `text`, which is advanced past it.
template <typename Number>
bool takeNumber(std::string_view& text, Number& value) {
  // from_chars skips no blanks and takes no plus sign, and a number too large for Number sets
  // `failure`, so such text is no mark.
  const auto [stop, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (failure != std::errc() || stop == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(stop - text.data()));
  return true;
}

bool takeText(std::string_view& text, std::string_view expected) {
  if (!text.starts_with(expected)) return false;
  text.remove_prefix(expected.size());
  return true;
}

}  // namespace

std::string shardMarkLine(const ShardMark& mark, std::string_view program) {
  return "# " + std::string(program) + " shard " + std::to_string(mark.index) + '/' +
         std::to_string(mark.count) + " of " + std::to_string(mark.inputs) + " inputs\n";
}

std::optional<ShardMark> readShardMark(const std::string& comment, std::string_view program) {
  std::string_view text = comment;
  ShardMark mark{};
  // Each step consumes its piece, so the order is the format itself; text left at the end refuses
  // the line. The range check also refuses "5/4", which missingShards relies on.
  if (takeText(text, "# ") && takeText(text, program) && takeText(text, " shard ") &&
      takeNumber(text, mark.index) && takeText(text, "/") && takeNumber(text, mark.count) &&
      takeText(text, " of ") && takeNumber(text, mark.inputs) && takeText(text, " inputs") &&
      text.empty() && mark.index >= 1 && mark.index <= mark.count) {
    return mark;
  }
  return std::nullopt;
}

std::size_t missingShards(const std::vector<ShardMark>& given, std::size_t listed,
                          std::string& named) {
  std::map<std::pair<std::size_t, int>, std::set<int>> partsOfRun;  // by inputs and part count
  for (const ShardMark& mark : given) partsOfRun[{mark.inputs, mark.count}].insert(mark.index);
  std::size_t missing = 0;
  for (const auto& [run, parts] : partsOfRun) {
    // The set drops repeated marks and holds indexes from 1 to the count, so this cannot wrap:
    // parts {1, 3} of 4 leave 2.
    const std::size_t missingHere = static_cast<std::size_t>(run.second) - parts.size();
    if (missingHere == 0) continue;
    std::vector<std::string> names;
    for (int index = 1; index <= run.second && names.size() < listed; ++index) {
      if (!parts.contains(index))
        names.push_back(std::to_string(index) + '/' + std::to_string(run.second));
    }
    // The runs share one allowance: of 8 names, a first run lacking 5 leaves 3 for the next.
    listed -= names.size();
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
      // " and " joins the last name only when no count follows: "2/4 and 4/4", but "1/12, 2/12 and
      // 3 more".
      text += (i == 0                                                 ? ""
               : i + 1 == names.size() && names.size() == missingHere ? " and "
                                                                      : ", ") +
              names[i];
    }
    if (missingHere > names.size()) {
      text += (names.empty() ? "" : " and ") + std::to_string(missingHere - names.size()) + " more";
    }
    named += (named.empty() ? "" : "; ") + text + " of the run over " + std::to_string(run.first) +
             " inputs";
    missing += missingHere;
  }
  return missing;
}

std::string missingShardsMessage(const std::vector<ShardMark>& given) {
  std::string named;
  const std::size_t missing = missingShards(given, kMissingShardsNamed, named);
  if (missing == 0) return {};
  return (missing == 1 ? "the summary of shard " : "the summaries of shards ") + named +
         (missing == 1 ? " is" : " are") + " missing; nothing merged";
}
