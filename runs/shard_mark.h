// The line by which the summary of a shard says which part of which run it is, and the check
// that a merge is given every part.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ShardMark {
  int index;           // this part, 1-based
  int count;           // of this many parts
  std::size_t inputs;  // of a run over this many inputs
};

// The comment line that ends the summary of a shard of `program`'s run, with its line end:
// "# korva-classify shard 2/4 of 103 inputs\n".
std::string shardMarkLine(const ShardMark& mark, std::string_view program = "korva-classify");

// The mark a comment line of a summary of `program` (without its line end) holds, if it is one.
std::optional<ShardMark> readShardMark(const std::string& comment,
                                       std::string_view program = "korva-classify");

// How many parts are missing from `given`: for every run that some mark names (by its part
// count and its inputs), each of its parts that no mark names. `named` is set to them, run by
// run, at most `listed` by name and the rest counted: "2/4 and 4/4 of the run over 103 inputs".
std::size_t missingShards(const std::vector<ShardMark>& given, std::size_t listed,
                          std::string& named);

// The reason a merge of the summaries marked `given` stops, naming the missing parts ("the
// summaries of shards 3/4 and 4/4 of the run over 103 inputs are missing; nothing merged"), or
// empty when none is missing.
std::string missingShardsMessage(const std::vector<ShardMark>& given);
