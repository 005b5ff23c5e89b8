/*
 * Turns the command line into a TypeOptions in two stages. The loop takes the arguments from left
 * to right and checks each value by itself; the tests after it judge the combination, which can't
 * be done until every argument has been seen. Fields are set as the loop goes, so after a false
 * return `options` holds whatever was read up to then and `error` says what stopped it. A repeated
 * option keeps its last value, while inputs add up in the order given.
 */
#include "typing/type_options.h"

#include "batch/batch_options.h"
#include "typing/type_extras.h"

bool parseTypeOptions(int argc, const char* const* argv, TypeOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Moves `i` on to the next argument, so the loop doesn't see the value again as an option or
    // an input. The value is taken as it stands even when it starts with a dash, which is how
    // `--summary -` gets through.
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      into = argv[++i];
      return true;
    };
    std::string text;
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--merge") {
      options.merge = true;
    } else if (arg == "--skip-done") {
      options.skipDone = true;
    } else if (arg == "--reference") {
      if (!value(options.reference)) return false;
    } else if (arg == "--summary") {
      if (!value(options.summary)) return false;
    } else if (arg == "--from-list") {
      if (!value(options.fromList)) return false;
    } else if (arg == "--criteria") {
      if (!value(options.criteria)) return false;
    } else if (arg == "--plots") {
      if (!value(options.plots)) return false;
    } else if (arg == "--plot-format") {
      if (!value(options.plotFormat)) return false;
      if (!isPlotFormat(options.plotFormat)) {
        error = "--plot-format takes png, pdf or svg, not '" + options.plotFormat + "'";
        return false;
      }
    } else if (arg == "--jobs") {
      if (!value(text)) return false;
      if (!parseJobs(text, options.jobs)) {
        error = "--jobs needs a whole number of at least 1, not '" + text + "'";
        return false;
      }
    } else if (arg == "--shard") {
      if (!value(text)) return false;
      if (!parseShard(text, options.shardIndex, options.shardCount)) {
        error = "--shard needs I/N with 1 <= I <= N, not '" + text + "'";
        return false;
      }
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      error = "unknown option " + arg;
      return false;
    } else {
      // A lone "-" lands here too, since the test above asks for more than one character.
      options.inputs.push_back(arg);
    }
  }
  // Help skips the checks on combinations, so `--help` needs no inputs. An argument the loop
  // refuses still fails, whether it stands before or after `--help`.
  if (options.help) return true;
  // The test is on the shard count, so `--merge --shard 1/1` passes: one part of one is the whole.
  // Past this point a merge has an empty `fromList`, and its summaries are in `inputs`.
  if (options.merge && (!options.fromList.empty() || options.skipDone || options.shardCount > 1 ||
                        !options.criteria.empty() || !options.plots.empty())) {
    error = "--merge takes summaries only (no --from-list, --skip-done, --shard, --criteria or "
            "--plots)";
    return false;
  }
  // The usage text gives "-" as the default, so `--skip-done` without `--summary` stops here as
  // well.
  if (options.skipDone && options.summary == "-") {
    error = "--skip-done needs --summary FILE, the table it reads back";
    return false;
  }
  if (options.inputs.empty() && options.fromList.empty()) {
    error = options.merge ? "--merge needs the summaries to join" : "no input spectra given";
    return false;
  }
  return true;
}

// The column list repeats kTypeSummaryHeader by hand, so a change of columns has to be made in
// both.
const char* typeUsage() {
  return "Usage: korva-type [options] SPECTRUM|FOLDER...\n"
         "       korva-type --merge SUMMARY... [--summary FILE]\n"
         "Types each spectrum (text or FITS; raw or normalised) against a reference library of\n"
         "stars with published MK types and writes one tab-separated row per input:\n"
         "  input type teff logg feh rv_kms quality nearest nearest_type fwhm_A distance\n"
         "Options:\n"
         "  --reference FILE  the reference library (default: the one installed with the program)\n"
         "  --summary FILE|-  where the table goes (default: - , standard output)\n"
         "  --from-list FILE  also type the spectra named in FILE, one path a line\n"
         "  --jobs N          worker threads (default: one per core; at most four per core)\n"
         "  --shard I/N       type only the I-th of N equal parts of the inputs\n"
         "  --merge           join the summaries of shards into one table\n"
         "  --skip-done       keep the rows of inputs already in the --summary file\n"
         "  --criteria FILE   write the MK line ratios of each input to FILE, one row an input\n"
         "  --plots DIR       write a picture of each input over its nearest reference to DIR\n"
         "  --plot-format F   the pictures' format: png (default), pdf or svg\n"
         "Exit status: 0 all typed; 1 some input could not be typed (named on standard error,\n"
         "its row left empty); 2 bad usage or nothing could be done: also a summary that\n"
         "would replace an input or the library, a --merge with shards missing, or a\n"
         "summary or list no real one is like.\n"
         "See docs/typing.md in the installed guide.\n";
}
