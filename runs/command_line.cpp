/*
 * Parses a command line against a table of rules, each pairing an option name with a function that
 * stores its value. The rule makers capture references to the caller's variables, so those must
 * outlive the rules. Parsing stops at the first error, and options taken before it keep their new
 * values.
 */
#include "runs/command_line.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <limits>

#include "workspace/program_version.h"

namespace {

// Accepts only text that is a positive int from end to end: "4x" stops early, "+4" and "" do not
// parse, and "0" and "-2" fail the last test. An overflowing number leaves `value` as it was, but
// "0" has already been stored when it is refused.
bool parseCount(std::string_view text, int& value) {
  const char* end = text.data() + text.size();
  const auto [stop, failure] = std::from_chars(text.data(), end, value);
  return failure == std::errc() && stop == end && value > 0;
}

// The pointer returned leads into `rules`, so it holds only while that vector is unchanged. Names
// must match exactly; abbreviations are not recognised.
const OptionRule* findRule(const std::vector<OptionRule>& rules, std::string_view name) {
  const auto found = std::find_if(rules.begin(), rules.end(),
                                  [&](const OptionRule& rule) { return rule.name == name; });
  return found == rules.end() ? nullptr : &*found;
}

}  // namespace

bool parseCommandLine(int argc, const char* const* argv, const std::vector<OptionRule>& rules,
                      std::vector<std::string>& operands, std::string& error) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // The empty test comes before argument[0], which a string_view must not read when it has no
    // characters.
    if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
      operands.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    // Only the first '=' splits, so "--summary=a=b" gives the value "a=b". Without one, npos makes
    // substr take the whole argument as the name.
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const OptionRule* rule = findRule(rules, name);
    if (rule == nullptr) {
      error = "unknown option " + std::string(name);
      return false;
    }
    std::string_view value;
    if (!rule->takesValue) {
      if (equals != std::string_view::npos) {
        error = "option " + std::string(name) + " takes no value";
        return false;
      }
    } else if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < argc) {
      // The next argument is taken whatever it begins with, which lets "--summary -" work. If
      // there is none, the value stays empty and is refused below.
      value = argv[++i];
    }
    if (rule->takesValue && value.empty()) {
      error = "option " + std::string(name) + " needs a value";
      return false;
    }
    if (!rule->take(value, error)) return false;
  }
  return true;
}

OptionRule flagRule(std::string_view name, bool& flag) {
  // The assignment yields true, which also tells the parser that the option was accepted.
  return {name, false, [&flag](std::string_view, std::string&) { return flag = true; }};
}

OptionRule textRule(std::string_view name, std::string& text) {
  return {name, true, [&text](std::string_view value, std::string&) {
            text = value;
            return true;
          }};
}

// "2/8" gives index 2 and count 8. "3/2" fails at the last comparison, after both numbers have
// been stored.
bool parseShard(std::string_view text, int& index, int& count) {
  const std::size_t slash = text.find('/');
  return slash != std::string_view::npos && parseCount(text.substr(0, slash), index) &&
         parseCount(text.substr(slash + 1), count) && index <= count;
}

bool parseJobs(std::string_view text, int& value) {
  if (parseCount(text, value)) return true;
  // Reached when parseCount refuses the text: "99999999999" is all digits with one that is not
  // zero, so it becomes INT_MAX, while "000" and "-5" stay refused.
  const bool huge = !text.empty() &&
                    text.find_first_not_of("0123456789") == std::string_view::npos &&
                    text.find_first_not_of('0') != std::string_view::npos;
  if (huge) value = std::numeric_limits<int>::max();
  return huge;
}

OptionRule jobsRule(int& jobs) {
  return {"--jobs", true, [&jobs](std::string_view value, std::string& error) {
            if (parseJobs(value, jobs)) return true;
            error = "--jobs needs a whole number of at least 1, not '" + std::string(value) + "'";
            return false;
          }};
}

OptionRule shardRule(int& index, int& count) {
  return {"--shard", true, [&index, &count](std::string_view value, std::string& error) {
            if (parseShard(value, index, count)) return true;
            error = "--shard needs I/N with 1 <= I <= N, not '" + std::string(value) + "'";
            return false;
          }};
}

std::string versionText(std::string_view program) {
  return std::string(program) + ' ' + kProgramVersion + '\n';
}

bool answeredHelpOrVersion(bool help, bool version, const char* usage, std::string_view program) {
  if (help) std::cout << usage;
  // Help wins when both flags are set.
  if (!help && version) std::cout << versionText(program);
  return help || version;
}

std::vector<OptionRule> sharedRunRules(RunOptions& options) {
  return {flagRule("--help", options.help),
          flagRule("-h", options.help),
          flagRule("--version", options.version),
          flagRule("--merge", options.merge),
          flagRule("--skip-done", options.skipDone),
          textRule("--from-list", options.fromList),
          textRule("--summary", options.summary),
          jobsRule(options.jobs),
          shardRule(options.shardIndex, options.shardCount)};
}
