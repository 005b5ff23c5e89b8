/*
 * Reads the command line in one pass from left to right, then checks that what was asked for fits
 * together. The pass stops at the first bad option; rules that involve several options wait until
 * the end, so their order on the line does not matter. Numbers go through strict parsers that must
 * use up the whole text. The thread count is kept as asked and only brought within bounds when the
 * run asks for it.
 */
#include "batch/batch_options.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>

#include "batch/worker_pool.h"

namespace {

// The whole text must be one number above 0: "4x" stops early, " 4" and "+4" do not start as a
// number, and "-4" and "0" fail the last test. A number too large for an int fails too. On false,
// value may still have been overwritten, as "0" does.
bool parseCount(std::string_view text, int& value) {
  const char* end = text.data() + text.size();
  const auto [stop, failure] = std::from_chars(text.data(), end, value);
  return failure == std::errc() && stop == end && value > 0;
}

}  // namespace

bool parseShard(std::string_view text, int& index, int& count) {
  // Splits at the first slash, so "2/3/4" leaves "3/4" as the count and fails. "3/8" gives 3 and
  // 8, while "9/8" fails the last test though both numbers are read.
  const std::size_t slash = text.find('/');
  return slash != std::string_view::npos && parseCount(text.substr(0, slash), index) &&
         parseCount(text.substr(slash + 1), count) && index <= count;
}

bool parseJobs(std::string_view text, int& value) {
  if (parseCount(text, value)) return true;
  // Reached when the text is no positive int. Digits alone with at least one other than 0 can then
  // only be a number too large: "99999999999" becomes INT_MAX, while "000" and "-5" stay errors.
  const bool huge = !text.empty() &&
                    text.find_first_not_of("0123456789") == std::string_view::npos &&
                    text.find_first_not_of('0') != std::string_view::npos;
  if (huge) value = std::numeric_limits<int>::max();
  return huge;
}

int runThreads(int jobs) {
  // With 0 the core count is taken; a larger wish, even INT_MAX, is cut to mostThreads().
  return std::min(jobs > 0 ? jobs : coreCount(), mostThreads());
}

bool parseBatchOptions(int argc, const char* const* argv, BatchOptions& options,
                       std::string& error) {
  bool optionsEnded = false;
  // Starts at 1, since argv[0] is the program's name.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // A lone "-" is an input, not an option. The empty test must come before argument[0] is looked
    // at.
    if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
      options.inputs.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help" || argument == "-h") {
      // Reading goes on after this, so a bad option later on the line is still reported instead of
      // the help.
      options.help = true;
    } else if (argument == "--merge") {
      options.merge = true;
    } else if (argument == "--skip-done") {
      options.skipDone = true;
    } else if (argument == "--with-types") {
      options.withTypes = true;
    } else {
      // Every other option takes a value, as the next argument or after '='.
      std::string_view name = argument;
      std::string_view value;
      // The first '=' splits, so "--out=a=b" names the folder "a=b". A switch given a value, such
      // as "--merge=x", matches none of the names above or below and ends as an unknown option.
      const std::size_t equals = argument.find('=');
      if (equals != std::string_view::npos) {
        name = argument.substr(0, equals);
        value = argument.substr(equals + 1);
      } else if (i + 1 < argc) {
        // The next argument is taken whatever it starts with, which lets "--summary -" work; the
        // extra step of i keeps it from being read again as an input.
        value = argv[++i];
      } else {
        error = "option " + std::string(argument) + " needs a value";
        return false;
      }
      if (name == "--from-list") {
        // An option given twice keeps its last value.
        options.fromList = value;
      } else if (name == "--standards-list") {
        options.standardsList = value;
      } else if (name == "--standards-dir") {
        options.standardsDir = value;
      } else if (name == "--out") {
        options.outDir = value;
      } else if (name == "--summary") {
        options.summary = value;
      } else if (name == "--jobs") {
        if (!parseJobs(value, options.jobs)) {
          error = "--jobs needs a whole number of at least 1, not '" + std::string(value) + "'";
          return false;
        }
      } else if (name == "--shard") {
        if (!parseShard(value, options.shardIndex, options.shardCount)) {
          error = "--shard needs I/N with 1 <= I <= N, not '" + std::string(value) + "'";
          return false;
        }
      } else {
        error = "unknown option " + std::string(name);
        return false;
      }
      // Catches "--out=" and the like. An empty list name would otherwise pass for an option not
      // given.
      if (value.empty()) {
        error = "option " + std::string(name) + " needs a value";
        return false;
      }
    }
  }
  // Comes before the checks on inputs, so "--help" alone is good usage.
  if (options.help) return true;
  if (options.merge) {
    // The summaries to merge come only from the arguments, so a list file is refused even beside
    // them.
    if (options.inputs.empty() || !options.fromList.empty()) {
      error = "--merge needs the shard summaries as arguments";
      return false;
    }
    return true;
  }
  // Either source is enough, and both may be given together.
  if (options.inputs.empty() && options.fromList.empty()) {
    error = "no program spectra given (arguments or --from-list FILE)";
    return false;
  }
  return true;
}

const char* batchUsage() {
  return R"(usage: korva-classify [options] SPECTRUM|FOLDER ...
       korva-classify [options] --from-list FILE
       korva-classify --merge [--summary FILE|-] SUMMARY ...

Classifies each program spectrum against every standard of a standards list, writes the
report that "Auto" writes for it and a tab-separated summary table. A FOLDER stands
for the regular files in it, leaving out hidden ones and the files a workspace holds
besides spectra: stan.rec, stan.nor, korva.ini, linedata.dat, types.tsv, reports (*.acor,
*.acon, any name ending in ".aco" and a letter) and summary tables of earlier runs. A SPECTRUM
named here or in --from-list is taken as given, whatever its name.

  --from-list FILE        program spectra named one a line, besides the arguments
  --standards-list FILE   the standards list for every input; without it, stan.nor in the
                          current folder for an input whose extension starts with "n"
                          (star.nor), stan.rec for all others, as "Auto" chooses
  --standards-dir DIR     folder of the standard spectra (default: the current folder)
  --out DIR               folder for the reports (default: the current folder; made if missing)
  --summary FILE|-        the summary table (default: - for standard output)
  --jobs N                worker threads (default: one per core; at most four per core)
  --shard I/N             classify only the I-th of N equal parts of the inputs, taken in
                          byte order of their paths (1 <= I <= N)
  --skip-done             an input whose report reads back whole is taken from it instead
                          of classified again
  --with-types            add best_type and second_type, the published types that the
                          table types.tsv in --standards-dir gives the two results
  --merge                 join the summaries of shards into the table of a single run
  --help                  this text

Exit status: 0 when every input was classified, 1 when some failed or got figures that cannot
tell the standards apart (each named on standard error), 2 for bad usage, an unreadable or empty
list, a list none of whose standards can be read from --standards-dir, an output folder that
cannot be written, a summary or report that would replace a file the run reads, or a --merge
with shards missing.
)";
}
