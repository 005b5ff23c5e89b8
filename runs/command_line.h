// The one option grammar of korva-classify and korva-type: "--opt VALUE", "--opt=VALUE", "--"
// before inputs that begin with '-', and one wording for what is wrong with a command line.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runs/run_options.h"

struct OptionRule {
  std::string_view name;  // "--jobs", or a short form such as "-h"
  bool takesValue;        // a flag takes none
  // Takes the value (empty for a flag); false with the reason in `error` for a bad one.
  std::function<bool(std::string_view value, std::string& error)> take;
};

// Reads argv[1..argc) by `rules`: every argument that is not an option (one that does not start
// with '-', "-" itself, and everything after "--") goes to `operands` in order. False with one
// line in `error`: "unknown option --x", "option --x needs a value" (also for "--x="), "option
// --x takes no value" (for "--flag=..."), or what a rule's `take` says.
bool parseCommandLine(int argc, const char* const* argv, const std::vector<OptionRule>& rules,
                      std::vector<std::string>& operands, std::string& error);

// A rule that sets `flag`.
OptionRule flagRule(std::string_view name, bool& flag);

// A rule that sets `text` to the value.
OptionRule textRule(std::string_view name, std::string& text);

// The rules of the options both commands share: --help (-h), --version, --merge, --skip-done,
// --from-list, --summary, --jobs and --shard.
std::vector<OptionRule> sharedRunRules(RunOptions& options);

// Reads the value of --shard, "I/N" with 1 <= I <= N. False for anything else.
bool parseShard(std::string_view text, int& index, int& count);

// Reads the value of --jobs: a whole number of at least 1. One too large for an int still asks
// for threads, the most there are (INT_MAX); runThreads caps it. False for anything else.
bool parseJobs(std::string_view text, int& value);

// The rules for --jobs and --shard, with their wording of a bad value.
OptionRule jobsRule(int& jobs);
OptionRule shardRule(int& index, int& count);

// What "--version" prints for `program`: "korva-classify 2.4a\n".
std::string versionText(std::string_view program);

// Prints `usage` for --help or the version of `program` for --version on standard output, and
// returns true when it did (the run then ends with status 0).
bool answeredHelpOrVersion(bool help, bool version, const char* usage, std::string_view program);
