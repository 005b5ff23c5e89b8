// korva-make-reference: builds a reference library for korva-type from spectra of standards with
// published types, either from a table of one's own or from the MILES spectra of the realdata
// collection (how the shipped library is made).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "runs/output_targets.h"
#include "tools/accuracy.h"
#include "tools/reference_build.h"
#include "typing/reference_library.h"
#include "workspace/program_version.h"

namespace {

constexpr const char* kProgram = "korva-make-reference";
// Every failure ends in fail() with this status, not only bad usage; status 1 is kept for a
// library written with some standards left out.
constexpr int kUsageExit = 2;

constexpr const char* kUsage =
    "Usage: korva-make-reference --table FILE [--spectra-dir DIR] [--fwhm A] --out LIBRARY\n"
    "       korva-make-reference --miles REALDATA --out LIBRARY\n"
    "       korva-make-reference --extended REALDATA --out LIBRARY\n"
    "  --table FILE       tab-separated, header file<TAB>type<TAB>teff<TAB>logg<TAB>feh\n"
    "  --spectra-dir DIR  where the table's files are (default: the current folder)\n"
    "  --fwhm A           resolution of the spectra, FWHM in angstrom (default 2.5)\n"
    "  --miles REALDATA   the MILES spectra of a realdata folder (index.csv, meta/)\n"
    "  --extended REALDATA  the MILES spectra and the O stars of the folder's\n"
    "                     JHC 1984 and STELIB spectra whose star MILES lacks, each at its own\n"
    "                     resolution\n"
    "  --types-dir DIR    also write types.tsv (file<TAB>type) there (default: the table's\n"
    "                     spectra folder); a types.tsv this tool did not write is never replaced\n"
    "  --out LIBRARY      the library file to write\n"
    "  --version          the program's version\n"
    "Exit status: 0 written; 1 written, some standards left out (named on standard error);\n"
    "2 bad usage, an input that cannot be read, an output that would replace an input or a\n"
    "types.tsv of another's; nothing written.\n";

// An empty string means the option was not given, so "--out=" counts as no --out at all. Once
// parseOptions accepts a run that is neither help nor version, exactly one of table, miles and
// extended is set.
struct Options {
  std::string table, spectraDir = ".", miles, extended, out, typesDir;
  // Used as given only with --table; main sets 2.5 again for the two collection modes, whatever
  // --fwhm said.
  double fwhm = 2.5;  // angstrom
  bool help = false, version = false;
};

int fail(const std::string& reason) {
  std::cerr << kProgram << ": " << reason << '\n';
  return kUsageExit;
}

int usageError(const std::string& reason) {
  return fail(reason + "\nTry 'korva-make-reference --help'.");
}

// Fills `options` from the command line (--opt VALUE or --opt=VALUE); false with a reason.
bool parseOptions(int argc, char** argv, Options& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i], value;
    if (name == "--help" || name == "-h") {
      options.help = true;
      continue;
    }
    if (name == "--version") {
      options.version = true;
      continue;
    }
    // Stays null for --fwhm, the one accepted key whose value is parsed as a number and not copied
    // into a string.
    std::string* into = nullptr;
    const std::size_t equals = name.find('=');
    // Splits at the first '=' only: "--out=a=b" gives the key "--out" and the value "a=b". Without
    // an '=', substr(0, npos) keeps the whole name.
    const std::string key = name.substr(0, equals);
    if (key == "--table") into = &options.table;
    else if (key == "--spectra-dir") into = &options.spectraDir;
    else if (key == "--miles") into = &options.miles;
    else if (key == "--extended") into = &options.extended;
    else if (key == "--out") into = &options.out;
    else if (key == "--types-dir") into = &options.typesDir;
    else if (key != "--fwhm") {
      error = "unknown option " + name;
      return false;
    }
    if (equals != std::string::npos) {
      value = name.substr(equals + 1);
    } else if (i + 1 < argc) {
      // The next argument is taken whatever it looks like, so "--out --table" names a library
      // "--table"; advancing i keeps it from being parsed as an option as well.
      value = argv[++i];
    } else {
      error = "option " + key + " needs a value";
      return false;
    }
    if (into != nullptr) {
      *into = value;
      continue;
    }
    char* end = nullptr;
    options.fwhm = std::strtod(value.c_str(), &end);
    // strtod stops at the first character it cannot use, so "2.5A" leaves *end at 'A' and is
    // refused. Writing the range as a negated test refuses "nan" too.
    if (value.empty() || *end != '\0' || !(options.fwhm > 0.3 && options.fwhm < 10.0)) {
      error = "--fwhm needs a resolution in angstrom above 0.3 and below 10, not '" + value + "'";
      return false;
    }
  }
  if (options.help || options.version) return true;
  if (options.out.empty()) error = "--out LIBRARY is needed";
  else if (!options.table.empty() + !options.miles.empty() + !options.extended.empty() != 1)
    error = "give one of --table, --miles and --extended";
  return error.empty();
}

// The library's file name as the types table's mark names it, control characters shown as '?'.
std::string markedName(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  // A line break in the name would split the mark line of types.tsv. The cast matters where char
  // is signed: bytes from 0x80 up would be negative and turn to '?', spoiling UTF-8 names.
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  return name;
}

}  // namespace

// The order is fixed: gather the entries and the list of files read, check the outputs against
// that list, build in memory, then write the library and last the types table. A refusal before
// the writes leaves the files as they were.
int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!parseOptions(argc, argv, options, error)) return usageError(error);
  if (options.help) {
    std::cout << kUsage;
    return 0;
  }
  if (options.version) {
    std::cout << kProgram << ' ' << kProgramVersion << '\n';
    return 0;
  }
  std::vector<ReferenceEntry> entries;
  std::vector<ReadFile> read;
  if (!options.miles.empty() || !options.extended.empty()) {
    const std::string& folder = options.miles.empty() ? options.extended : options.miles;
    std::vector<RealSpectrum> spectra;
    if (!readRealSpectra(folder, spectra, error)) return fail(error);
    entries = options.miles.empty() ? extendedEntries(folder, spectra) : milesEntries(folder, spectra);
    options.fwhm = 2.5;
    // Listed so that no output may replace them; file + 1 drops the leading slash, which gives
    // "the collection's index.csv" in messages.
    for (const char* file : {"/index.csv", "/meta/miles_params_v9.1.txt",
                             "/meta/same_star_across_libraries.csv"})
      read.push_back({folder + file, "the collection's " + std::string(file + 1)});
  } else {
    if (!readReferenceTable(options.table, options.spectraDir, entries, error)) return fail(error);
    read.push_back({options.table, "the table " + options.table});
    // Only a table run gets a default folder; a collection run without --types-dir leaves typesDir
    // empty and writes no types table.
    if (options.typesDir.empty()) options.typesDir = options.spectraDir;
  }
  for (const ReferenceEntry& entry : entries)
    read.push_back({entry.path, "the standard " + entry.path});

  // Every file written is checked against every file read, and against the other written,
  // before any work.
  const std::string types =
      options.typesDir.empty() ? std::string() : referenceTypesPath(options.typesDir);
  const std::string libraryText = "the library " + options.out;
  if (!targetSparesFiles(options.out, libraryText, read, error)) return fail(error);
  if (!types.empty()) {
    // The library is not there yet on a first run, so its name is compared too.
    std::error_code code;
    if (std::filesystem::weakly_canonical(types, code) ==
        std::filesystem::weakly_canonical(options.out, code))
      return fail("the types table " + types + " would replace " + libraryText +
                  "; nothing was written");
    read.push_back({options.out, libraryText});
    if (!targetSparesFiles(types, "the types table " + types, read, error)) return fail(error);
    // Asked before the build, so a types.tsv that must stay stops the run before the library is
    // written.
    if (!referenceTypesReplaceable(types, error)) return fail(error);
  }

  ReferenceLibrary library;
  std::vector<std::string> skipped;
  buildReferenceLibrary(entries, options.fwhm, library, skipped);
  for (const std::string& why : skipped) std::cerr << kProgram << ": left out " << why << '\n';
  // Standards left out do not count: ten entries with six skipped leave 4 stars, and the run ends
  // with status 2.
  if (library.stars.size() < 5) return fail("fewer than 5 usable standards; nothing was written");
  if (!writeReferenceLibrary(library, options.out, error)) return fail(error);
  // Comes after the library, so a failure here leaves a finished library behind, which the message
  // says.
  if (!types.empty() &&
      !writeReferenceTypes(library, markedName(options.out), options.typesDir, error))
    return fail(error + " (the library " + options.out + " was written)");
  char checksum[16];
  std::snprintf(checksum, sizeof checksum, "%08x", library.checksum);
  std::cerr << kProgram << ": " << library.stars.size() << " stars written to " << options.out
            << " (checksum " << checksum << ")\n";
  return skipped.empty() ? 0 : 1;
}
