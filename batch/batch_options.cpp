/*
 * Turns the arguments of korva-classify into a filled BatchOptions and supplies the text that
 * --help prints. One table of option rules, the shared ones followed by this command's own, drives
 * the shared parser, which also collects the inputs. What a single rule cannot judge, such as
 * options that need each other, is checked after parsing, in an order that lets help, version and
 * merge leave before the demands of a classification.
 */
#include "batch/batch_options.h"

#include "runs/command_line.h"

// A false from the checks after parsing leaves `options` already filled, so a caller must go by
// the result and not by the fields.
bool parseBatchOptions(int argc, const char* const* argv, BatchOptions& options,
                       std::string& error) {
  std::vector<OptionRule> rules = sharedRunRules(options);
  rules.push_back(flagRule("--with-types", options.withTypes));
  rules.push_back(textRule("--standards-list", options.standardsList));
  rules.push_back(textRule("--standards-dir", options.standardsDir));
  rules.push_back(textRule("--out", options.outDir));
  // The rule writes through a reference to the caller's `options`; its own `error` parameter hides
  // the outer one.
  rules.push_back({"--reports", true, [&options](std::string_view value, std::string& error) {
                     for (int i = 0; i < kReportLayoutCount; ++i) {
                       if (value != kReportLayoutNames[i]) continue;
                       // The position of the name becomes the enum value, so kReportLayoutNames
                       // must keep the order of ReportLayout: a match at i = 1 gives the layout
                       // whose value is 1.
                       options.reports = static_cast<ReportLayout>(i);
                       return true;
                     }
                     // The names are spelled out here, so a new layout needs this text changed
                     // too.
                     error = "--reports needs folder, spread or none, not '" + std::string(value) +
                             "'";
                     return false;
                   }});
  if (!parseCommandLine(argc, argv, rules, options.inputs, error)) return false;
  // Leaves before the checks on inputs, so that --help alone is not refused for naming no spectra.
  if (options.help || options.version) return true;
  if (options.merge) {
    // A merge reads its summaries from the arguments alone, so --from-list is refused even beside
    // them.
    if (options.inputs.empty() || !options.fromList.empty()) {
      error = "--merge needs the shard summaries as arguments";
      return false;
    }
    return true;
  }
  // Without reports the old summary is the only record of finished inputs, and "-" is standard
  // output, which cannot be read back.
  if (options.skipDone && options.reports == ReportLayout::None && options.summary == "-") {
    error = "--skip-done with --reports none needs --summary FILE, the table it reads back";
    return false;
  }
  // Either source is enough; whether the list names any input is not looked at here.
  if (options.inputs.empty() && options.fromList.empty()) {
    error = "no program spectra given (arguments or --from-list FILE)";
    return false;
  }
  return true;
}

const char* batchUsage() {
  // A raw string: line breaks and leading blanks are printed as typed, so the text must not be
  // indented with the code.
  return R"(usage: korva-classify [options] SPECTRUM|FOLDER ...
       korva-classify [options] --from-list FILE
       korva-classify --merge [--summary FILE|-] SUMMARY ...

Classifies each program spectrum against every standard of a standards list, writes the
report that "Auto" writes for it and a tab-separated summary table. A FOLDER stands
for the regular files in it, leaving out hidden ones and the files a workspace holds
besides spectra: stan.rec, stan.nor, korva.ini, linedata.dat, types.tsv, reports (*.acor,
*.acon, any name ending in ".aco" and a letter) and summary tables of earlier runs. A SPECTRUM
named here or in --from-list is taken as given, whatever its name.

Options take their value as the next argument or after '=' (--jobs=4); after -- every
argument is an input, also one that starts with '-'.

  --from-list FILE        program spectra named one a line, besides the arguments
  --standards-list FILE   the standards list for every input; without it, stan.nor in the
                          current folder for an input whose extension starts with "n"
                          (star.nor), stan.rec for all others, as "Auto" chooses
  --standards-dir DIR     folder of the standard spectra (default: the current folder)
  --out DIR               folder for the reports (default: the current folder; made if missing)
  --reports MODE          folder: every report in --out (the default); spread: in 256
                          subfolders of --out (out/3f/star.acor), named by a hash of the
                          report's name; none: no reports, the summary alone
  --summary FILE|-        the summary table (default: - for standard output)
  --jobs N                worker threads (default: one per core; at most four per core)
  --shard I/N             classify only the I-th of N equal parts of the inputs, taken in
                          byte order of their paths (1 <= I <= N)
  --skip-done             an input whose report reads back whole is taken from it instead
                          of classified again; with --reports none, an input with a row in
                          the --summary file (or in the rows a killed run on it kept)
  --with-types            add best_type and second_type, the published types that the
                          table types.tsv in --standards-dir gives the two results
  --merge                 join the summaries of shards into the table of a single run
  --help                  this text
  --version               the program's version

Exit status: 0 when every input was classified, 1 when some failed or got figures that cannot
tell the standards apart (each named on standard error), 2 for bad usage, an unreadable or empty
list, a list none of whose standards can be read from --standards-dir, an output folder that
cannot be written, a summary or report that would replace a file the run reads, a summary that
cannot be written, that another run is writing or that is a link another user planted in a
shared folder, or a --merge with shards missing.
)";
}
