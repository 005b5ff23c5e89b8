// korva-make-reference: builds a reference library for korva-type from spectra of standards with
// published types, either from a table of one's own or from the MILES spectra of the realdata
// collection (how the shipped library is made).
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "typing/accuracy.h"
#include "typing/reference_build.h"
#include "typing/reference_library.h"

namespace {

constexpr const char* kUsage =
    "Usage: korva-make-reference --table FILE [--spectra-dir DIR] [--fwhm A] --out LIBRARY\n"
    "       korva-make-reference --miles REALDATA --out LIBRARY\n"
    "  --table FILE       tab-separated, header file<TAB>type<TAB>teff<TAB>logg<TAB>feh\n"
    "  --spectra-dir DIR  where the table's files are (default: the current folder)\n"
    "  --fwhm A           resolution of the spectra, FWHM in angstrom (default 2.5)\n"
    "  --miles REALDATA   the MILES spectra of a realdata folder (index.csv, meta/)\n"
    "  --types-dir DIR    also write types.tsv (file<TAB>type) there (default: the table's\n"
    "                     spectra folder)\n"
    "  --out LIBRARY      the library file to write\n";

// Prints to stderr and returns 2, so main can end with `return fail(...)`. Exit code 2 stands for
// a run that stopped, 1 for a library written with some entries left out.
int fail(const std::string& reason) {
  std::cerr << "korva-make-reference: " << reason << '\n';
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string table, spectraDir = ".", miles, out, typesDir;
  double fwhm = 2.5;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help") {
      std::cout << kUsage;
      return 0;
    }
    // Each option except --help takes a value, so an option at the end of the line is bad usage
    // even when its name is known.
    if (i + 1 >= argc) return fail("bad usage\n" + std::string(kUsage));
    std::string value = argv[++i];
    if (arg == "--table") table = value;
    else if (arg == "--spectra-dir") spectraDir = value;
    else if (arg == "--miles") miles = value;
    else if (arg == "--out") out = value;
    else if (arg == "--types-dir") typesDir = value;
    else if (arg == "--fwhm") fwhm = std::strtod(value.c_str(), nullptr);
    else return fail("unknown option " + arg + "\n" + kUsage);
  }
  // The two empty() tests are equal when both sources or neither were given, so exactly one of
  // --table and --miles gets through. The range test is negated so that NaN fails too; text
  // without a number reads as 0 from strtod and is refused the same way.
  if (out.empty() || table.empty() == miles.empty() || !(fwhm > 0.3 && fwhm < 10.0))
    return fail("bad usage\n" + std::string(kUsage));
  std::vector<ReferenceEntry> entries;
  std::string error;
  if (!miles.empty()) {
    std::vector<RealSpectrum> spectra;
    if (!readRealSpectra(miles, spectra, error)) return fail(error);
    entries = milesEntries(miles, spectra);
    // Overrides whatever --fwhm gave: the option counts only for a table, though its value must
    // still have passed the range check above.
    fwhm = 2.5;
  } else if (!readReferenceTable(table, spectraDir, entries, error)) {
    return fail(error);
  }
  ReferenceLibrary library;
  std::vector<std::string> skipped;
  buildReferenceLibrary(entries, fwhm, library, skipped);
  for (const std::string& why : skipped) std::cerr << "korva-make-reference: left out " << why << '\n';
  if (library.stars.size() < 5) return fail("fewer than 5 usable standards");
  if (!writeReferenceLibrary(library, out, error)) return fail(error);
  // Only a table run falls back to its spectra folder; with --miles, types.tsv is written only
  // when --types-dir names a folder.
  if (typesDir.empty() && miles.empty()) typesDir = spectraDir;
  if (!typesDir.empty() && !writeReferenceTypes(library, typesDir, error)) return fail(error);
  std::cerr << "korva-make-reference: " << library.stars.size() << " stars written to " << out
            << '\n';
  return skipped.empty() ? 0 : 1;
}
