/*
 * Turns a table of standards, or entries gathered elsewhere, into a reference library and the
 * types.tsv that goes with it. The build parses each entry's type, reads its spectrum, puts it on
 * the common grid, divides it by its continuum and appends star and values together. A bad table
 * row fails the whole read, while an entry that cannot be used is skipped with a reason. The types
 * table is made from the finished library; its writer does not look at what it replaces, so the
 * caller must ask referenceTypesReplaceable first.
 */
#include "tools/reference_build.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <sstream>

#include "runs/bounded_lines.h"
#include "classify/standard_spectrum.h"
#include "typing/log_grid.h"
#include "typing/preparation.h"
#include "workspace/file_replace.h"
#include "workspace/regular_file.h"

namespace {

constexpr const char* kTableHeader = "file\ttype\tteff\tlogg\tfeh";
constexpr LineLimits kTableLimits{4096, kMostReferenceStars + 1};

// A cell that is not wholly a number counts as unknown and does not fail the row: "4500K" gives
// NaN just as an empty cell does.
double parameter(const std::string& text) {
  if (text.empty()) return std::numeric_limits<double>::quiet_NaN();
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  return (end != text.c_str() && *end == '\0') ? v : std::numeric_limits<double>::quiet_NaN();
}

// One row of the table as an entry; false with the reason in `error` when it is not one.
bool tableEntry(const std::string& line, const std::string& spectraDir, ReferenceEntry& entry,
                std::string& error) {
  // getline yields nothing after a final tab, and short rows are allowed, so the cells are padded
  // to five: a row with just a file and a type gets three empty parameters. Cells past the fifth
  // are ignored.
  std::vector<std::string> fields;
  std::stringstream cells(line);
  std::string cell;
  while (std::getline(cells, cell, '\t')) fields.push_back(cell);
  while (fields.size() < 5) fields.emplace_back();
  if (fields[0].empty() || fields[1].empty()) {
    error = "needs a file and a type";
    return false;
  }
  entry.path = fields[0].front() == '/' ? fields[0] : spectraDir + "/" + fields[0];
  // The star keeps the bare name and the entry the full path: "sub/a.fits" is opened in its folder
  // but listed as "a.fits".
  std::size_t slash = fields[0].find_last_of('/');
  entry.star.file = slash == std::string::npos ? fields[0] : fields[0].substr(slash + 1);
  entry.star.type = fields[1];
  if (entry.star.file.size() > kLongestReferenceText ||
      entry.star.type.size() > kLongestReferenceText) {
    error = "has a file name or type longer than " + std::to_string(kLongestReferenceText) +
            " bytes";
    return false;
  }
  entry.star.teffK = parameter(fields[2]);
  entry.star.logg = parameter(fields[3]);
  entry.star.feh = parameter(fields[4]);
  return true;
}

}  // namespace

bool readReferenceTable(const std::string& path, const std::string& spectraDir,
                        std::vector<ReferenceEntry>& entries, std::string& error) {
  std::string text, whyNot;
  if (!readBoundedRegularFile(path.c_str(), kLargestReferenceTable, text, whyNot)) {
    error = "cannot read the table " + path + ": " + whyNot;
    return false;
  }
  std::istringstream in(text);
  const bool read = readBoundedLines(
      in, kTableLimits,
      [&](const std::string& raw, std::size_t number) {
        std::string line = raw;
        // Without this, a table with CRLF line ends would fail the header test, and a last cell
        // "0.1\r" would be taken as unknown.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (number == 1) {
          if (line == kTableHeader) return true;
          error = "the first line must be the header file<TAB>type<TAB>teff<TAB>logg<TAB>feh";
          return false;
        }
        if (line.empty()) return true;
        ReferenceEntry entry;
        if (!tableEntry(line, spectraDir, entry, error)) {
          error = "line " + std::to_string(number) + " " + error;
          return false;
        }
        entries.push_back(entry);
        return true;
      },
      error);
  // With no text there is no first line for the header test to look at, so an empty file gets its
  // error here.
  if (read && text.empty()) {
    error = "the first line must be the header file<TAB>type<TAB>teff<TAB>logg<TAB>feh";
  } else if (read) {
    return true;
  }
  error = path + ": " + error;
  return false;
}

bool prepareReferenceSpectrum(const float* wavelength, const float* flux, int count,
                              std::vector<float>& prepared, std::string& error) {
  // The negated comparison refuses repeated wavelengths and NaN as well as descending ones.
  for (int i = 1; i < count; ++i)
    if (!(wavelength[i] > wavelength[i - 1])) {
      error = "wavelengths do not ascend";
      return false;
    }
  GridSpectrum spectrum = resampleToGrid(wavelength, flux, count, 0.0);
  for (char valid : spectrum.valid)
    if (!valid) {
      error = "does not cover 3800-4610 A with positive flux";
      return false;
    }
  divideByContinuum(spectrum);
  const float highest = *std::max_element(spectrum.value.begin(), spectrum.value.end());
  if (!(highest <= kMostReferenceFluxOverContinuum)) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "its continuum does not hold: the flux rises to %.2f times it (at most %.1f)",
                  highest, kMostReferenceFluxOverContinuum);
    error = text;
    return false;
  }
  prepared = std::move(spectrum.value);
  return true;
}

void buildReferenceLibrary(const std::vector<ReferenceEntry>& entries, double fwhmAngstrom,
                           ReferenceLibrary& library, std::vector<std::string>& skipped) {
  library = ReferenceLibrary{};
  library.fwhmAngstrom = fwhmAngstrom;
  auto spectrum = std::make_unique<ComparisonSpectrum>();
  for (const ReferenceEntry& entry : entries) {
    ReferenceStar star = entry.star;
    star.mk = MkType{std::numeric_limits<double>::quiet_NaN(), 0.0};
    if (!parseMkType(star.type, star.mk)) {
      skipped.push_back(entry.path + ": the type '" + star.type + "' is not an MK type");
      continue;
    }
    ComparisonRead read = readComparisonSpectrum(entry.path.c_str(), *spectrum);
    std::vector<float> prepared;
    std::string why;
    if (!read.opened || spectrum->count < 2) {
      skipped.push_back(entry.path + ": cannot be read");
      continue;
    }
    if (!prepareReferenceSpectrum(spectrum->wavelength, spectrum->flux, spectrum->count, prepared,
                                  why)) {
      skipped.push_back(entry.path + ": " + why);
      continue;
    }
    // Only an entry past every check gets here, and both appends go together, so the values of
    // star i are the i-th grid-length block of `spectra`. One append without the other would shift
    // every later star.
    library.stars.push_back(star);
    library.spectra.insert(library.spectra.end(), prepared.begin(), prepared.end());
  }
  // Both work on the whole library, so they wait until the last star is in.
  prepareLevels(library);
  learnSampleWeights(library);
}

std::string referenceTypesPath(const std::string& folder) { return folder + "/types.tsv"; }

bool referenceTypesReplaceable(const std::string& path, std::string& error) {
  std::error_code code;
  // symlink_status does not follow links, so a link to a missing file counts as something there
  // and must pass the mark test.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, code))) return true;
  const RegularFile file = openRegularFile(path.c_str());
  std::string start(sizeof kReferenceTypesMark - 1, '\0');
  bool marked = false;
  if (file.descriptor >= 0) {
    std::size_t got = 0;
    // read may return fewer bytes than asked, so it is repeated until the mark's length is filled.
    // A shorter file or a read error ends the loop early, and the file then counts as unmarked.
    while (got < start.size()) {
      const ssize_t n = read(file.descriptor, start.data() + got, start.size() - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    marked = got == start.size() && start == kReferenceTypesMark;
    close(file.descriptor);
  }
  if (marked) return true;
  error = path + " is not a table korva-make-reference wrote (its first line is not \"" +
          std::string(kReferenceTypesMark) +
          " ...\"), so it is left as it is; nothing was written (give --types-dir another "
          "folder, or move it away)";
  return false;
}

bool writeReferenceTypes(const ReferenceLibrary& library, const std::string& libraryName,
                         const std::string& folder, std::string& error) {
  std::string text = std::string(kReferenceTypesMark) + ": the published types of the stars of " +
                     libraryName + "\nfile\ttype\n";
  // Takes the stars that made it into the library, so a standard left out has no row.
  for (const ReferenceStar& star : library.stars) text += star.file + '\t' + star.type + '\n';
  const std::string path = referenceTypesPath(folder);
  if (!replaceFileContents(path.c_str(), text, &error)) {
    error = "cannot write " + path + ": " + error;
    return false;
  }
  return true;
}
