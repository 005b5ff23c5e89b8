/*
 * Turns argv into a TypeOptions in two stages. A table of rules, the shared run rules plus this
 * program's own, first consumes the arguments and stores their values; then a few checks reject
 * combinations that no single rule can see. The first check to fail supplies the error text and
 * ends the parse. The help text is kept here too, so an option added to the rules needs its line
 * there as well.
 */
#include "typecmd/type_options.h"

#include "runs/command_line.h"
#include "typecmd/type_extras.h"

// On false, `options` may already hold values from the arguments read so far, so the caller should
// use only `error`.
bool parseTypeOptions(int argc, const char* const* argv, TypeOptions& options, std::string& error) {
  std::vector<OptionRule> rules = sharedRunRules(options);
  rules.push_back(textRule("--reference", options.reference));
  rules.push_back(textRule("--criteria", options.criteria));
  rules.push_back(textRule("--plots", options.plots));
  // Stores the value before testing it, so a rejected format is left in `options.plotFormat`, and
  // the message quotes it from there. The lambda captures `options` by reference, which is fine
  // because the rules live no longer than this call.
  rules.push_back({"--plot-format", true, [&options](std::string_view value, std::string& why) {
                     options.plotFormat = std::string(value);
                     if (isPlotFormat(options.plotFormat)) return true;
                     why = "--plot-format takes png, pdf or svg, not '" + options.plotFormat + "'";
                     return false;
                   }});
  if (!parseCommandLine(argc, argv, rules, options.inputs, error)) return false;
  // Must come before the checks below: `--help` alone has no inputs and would otherwise fail with
  // "no input spectra given".
  if (options.help || options.version) return true;
  // Merging joins finished tables and types nothing, so options that choose or write typing work
  // are refused. A shard count of 1 passes, since it splits nothing, and so does --plot-format,
  // which is not tested here.
  if (options.merge && (!options.fromList.empty() || options.skipDone || options.shardCount > 1 ||
                        !options.criteria.empty() || !options.plots.empty())) {
    error = "--merge takes summaries only (no --from-list, --skip-done, --shard, --criteria or "
            "--plots)";
    return false;
  }
  // "-" stands for standard output, which cannot be read back for finished rows.
  if (options.skipDone && options.summary == "-") {
    error = "--skip-done needs --summary FILE, the table it reads back";
    return false;
  }
  // Either source of inputs is enough for typing. With --merge the list is already known to be
  // empty here, so summaries must come from the arguments.
  if (options.inputs.empty() && options.fromList.empty()) {
    error = options.merge ? "--merge needs the summaries to join" : "no input spectra given";
    return false;
  }
  return true;
}

// Adjacent literals join into one string with static lifetime, so the caller must not free it. The
// plot formats are also spelled out in the error message above and in isPlotFormat; the three must
// agree.
const char* typeUsage() {
  return "usage: korva-type [options] SPECTRUM|FOLDER ...\n"
         "       korva-type [options] --from-list FILE\n"
         "       korva-type --merge [--summary FILE|-] SUMMARY ...\n"
         "\n"
         "Types each spectrum (text or FITS; raw or normalised) against a reference library of\n"
         "stars with published MK types and writes one tab-separated row per input:\n"
         "  input type teff logg feh rv_kms quality nearest nearest_type fwhm_A distance\n"
         "\n"
         "Options take their value as the next argument or after '=' (--jobs=4); after --\n"
         "every argument is an input, also one that starts with '-'.\n"
         "\n"
         "  --reference FILE  the reference library (default: the one installed with the program)\n"
         "  --summary FILE|-  where the table goes (default: - , standard output)\n"
         "  --from-list FILE  also type the spectra named in FILE, one path a line\n"
         "  --jobs N          worker threads (default: one per core; at most four per core)\n"
         "  --shard I/N       type only the I-th of N equal parts of the inputs\n"
         "  --merge           join the summaries of shards into one table\n"
         "  --skip-done       keep the rows of inputs already in the --summary file, and those a\n"
         "                    killed run on that summary left behind\n"
         "  --criteria FILE   write the MK line ratios of each input to FILE, one row an input\n"
         "  --plots DIR       write a picture of each input over its nearest reference to DIR\n"
         "  --plot-format F   the pictures' format: png (default), pdf or svg\n"
         "  --help            this text\n"
         "  --version         the program's version\n"
         "\n"
         "Exit status: 0 all typed; 1 some input could not be typed (named on standard error,\n"
         "its row left empty); 2 bad usage or nothing could be done: also a summary that\n"
         "would replace an input or the library, cannot be written, is being written by\n"
         "another run or is a link another user planted in a shared folder, a --merge with\n"
         "shards missing, or a summary or list no real one is like.\n"
         "See docs/typing.md in the installed guide.\n";
}
