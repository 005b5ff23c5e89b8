/*
 * Builds a reference library in memory from a table of standards and their spectrum files.
 * readReferenceTable yields entries, and buildReferenceLibrary parses the type of each, reads its
 * file, passes it through prepareReferenceSpectrum and appends star and spectrum together, so that
 * star i owns block i of the samples. A bad table stops the reading, while a bad spectrum only
 * costs its own entry. The levels are prepared last, since they are derived from the complete set
 * of stars.
 */
#include "typing/reference_build.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#include "classify/standard_spectrum.h"
#include "typing/log_grid.h"
#include "typing/preparation.h"
#include "workspace/file_replace.h"

namespace {

constexpr const char* kTableHeader = "file\ttype\tteff\tlogg\tfeh";

double parameter(const std::string& text) {
  if (text.empty()) return std::numeric_limits<double>::quiet_NaN();
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // The number must fill the cell: "4800K" gives NaN, not 4800, so a malformed value counts as
  // unknown.
  return (end != text.c_str() && *end == '\0') ? v : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

bool readReferenceTable(const std::string& path, const std::string& spectraDir,
                        std::vector<ReferenceEntry>& entries, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::string line;
  // An empty file fails here and gets the same message as a wrong header.
  bool header = static_cast<bool>(std::getline(in, line));
  // Tables saved with CR LF line ends would otherwise fail the header test and carry a stray
  // character in the last cell.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (!header || line != kTableHeader) {
    error = path + ": the first line must be the header file<TAB>type<TAB>teff<TAB>logg<TAB>feh";
    return false;
  }
  int number = 1;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> fields;
    // getline yields no cell after a final tab, so a row ending in empty parameters comes out
    // short and is padded to five. Cells beyond the fifth are ignored.
    std::stringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, '\t')) fields.push_back(cell);
    while (fields.size() < 5) fields.emplace_back();
    if (fields[0].empty() || fields[1].empty()) {
      error = path + ": line " + std::to_string(number) + " needs a file and a type";
      return false;
    }
    ReferenceEntry entry;
    entry.path = fields[0].front() == '/' ? fields[0] : spectraDir + "/" + fields[0];
    // The star keeps only the base name: "dwarfs/a.fits" is stored as "a.fits".
    std::size_t slash = fields[0].find_last_of('/');
    entry.star.file = slash == std::string::npos ? fields[0] : fields[0].substr(slash + 1);
    entry.star.type = fields[1];
    entry.star.teffK = parameter(fields[2]);
    entry.star.logg = parameter(fields[3]);
    entry.star.feh = parameter(fields[4]);
    // Entries are appended to what the caller passed in, and rows read before an error stay there.
    entries.push_back(entry);
  }
  return true;
}

bool prepareReferenceSpectrum(const float* wavelength, const float* flux, int count,
                              std::vector<float>& prepared, std::string& error) {
  // Equal wavelengths and NaN fail this test too. It has to come before the resampling, which
  // walks the input forwards only.
  for (int i = 1; i < count; ++i)
    if (!(wavelength[i] > wavelength[i - 1])) {
      error = "wavelengths do not ascend";
      return false;
    }
  GridSpectrum spectrum = resampleToGrid(wavelength, flux, count, 0.0);
  // The library stores no valid flags, so a single gap would later pass for a flux of zero.
  for (char valid : spectrum.valid)
    if (!valid) {
      error = "does not cover 3800-4610 A with positive flux";
      return false;
    }
  divideByContinuum(spectrum);
  prepared = std::move(spectrum.value);
  return true;
}

void buildReferenceLibrary(const std::vector<ReferenceEntry>& entries, double fwhmAngstrom,
                           ReferenceLibrary& library, std::vector<std::string>& skipped) {
  library = ReferenceLibrary{};
  library.fwhmAngstrom = fwhmAngstrom;
  // One buffer on the heap, refilled for each entry.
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
    // Interpolation needs at least two points.
    if (!read.opened || spectrum->count < 2) {
      skipped.push_back(entry.path + ": cannot be read");
      continue;
    }
    if (!prepareReferenceSpectrum(spectrum->wavelength, spectrum->flux, spectrum->count, prepared,
                                  why)) {
      skipped.push_back(entry.path + ": " + why);
      continue;
    }
    // Reached only after all checks have passed. Appending one of the two without the other would
    // shift the spectra of all later stars.
    library.stars.push_back(star);
    library.spectra.insert(library.spectra.end(), prepared.begin(), prepared.end());
  }
  prepareLevels(library);
}

bool writeReferenceTypes(const ReferenceLibrary& library, const std::string& folder,
                         std::string& error) {
  std::string text = "file\ttype\n";
  // The rows follow the order of library.stars, so they leave out skipped entries.
  for (const ReferenceStar& star : library.stars) text += star.file + '\t' + star.type + '\n';
  std::string path = folder + "/types.tsv";
  if (!replaceFileContents(path.c_str(), text, &error)) {
    // The reason set by replaceFileContents is kept, with the path put in front.
    error = path + ": " + error;
    return false;
  }
  return true;
}
