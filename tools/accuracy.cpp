/*
 * Measures how well automatic spectral typing agrees with published types, over a folder of real
 * spectra listed in index.csv. readRealSpectra gives the list that the other functions filter into
 * sets. A set is then typed by the engine against a reference library (scoreSet), by the nearest
 * standard in rms (scoreSetByAutoFigure), or as degraded copies of the library's own stars with
 * their fold left out (crossValidate). All three end in the counts of addToScore, which the report
 * functions turn into text. Stars are matched between collections by base file name and the
 * same-star list, so that a star is not typed against another spectrum of itself. The last
 * functions store a report between two markers of a document and fetch it again.
 */
#include "tools/accuracy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <utility>

#include "classify/matching.h"
#include "classify/resample.h"
#include "classify/standard_spectrum.h"
#include "typing/log_grid.h"
#include "typing/type_file.h"
#include "typing/typing_engine.h"

namespace fs = std::filesystem;

namespace {

// Stands for a parameter that is not known. Comparisons with it are false and isfinite rejects it,
// so such stars drop out of the parameter sums and of the subsets chosen by [Fe/H] or Teff.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The fields of one CSV line (double quotes around a field may hold commas).
std::vector<std::string> csvFields(const std::string& line) {
  // Starts with one empty field so that back() is valid from the first character. Empty fields are
  // kept: a,,b gives three, and column numbers stay right.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (char c : line) {
    // The quote only switches the state and is not copied. The carriage return is dropped further
    // down, so files with either kind of line end read alike.
    if (c == '"')
      quoted = !quoted;
    else if (c == ',' && !quoted)
      fields.emplace_back();
    else if (c != '\r')
      fields.back() += c;
  }
  return fields;
}

// The MILES number of a file "miles/m0081_...txt": 81; -1 for other names.
int milesNumber(const std::string& file) {
  std::size_t at = file.find("/m");
  // Makes sure four characters follow the "/m". For "miles/m0081.txt" the match is at 5 and the
  // digits are taken from 7 to 10.
  if (at == std::string::npos || file.size() < at + 6) return -1;
  return std::atoi(file.substr(at + 2, 4).c_str());
}

// The number in `text` (blanks around it allowed); NaN when it holds none ("--").
double numberOrNaN(const std::string& text) {
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  while (*end == ' ') ++end;
  // Anything but blanks after the number spoils the whole field: " 4.5 " gives 4.5, while "4.5x"
  // and "--" give NaN.
  return end != text.c_str() && *end == '\0' ? v : kNaN;
}

// Teff, log g and [Fe/H] by MILES number, from the fixed columns of the MILES table.
std::map<int, std::array<double, 3>> milesParameters(const std::string& folder) {
  std::map<int, std::array<double, 3>> out;
  // If the table cannot be opened, the map stays empty and every star simply keeps NaN parameters;
  // no error is raised.
  std::ifstream in(folder + "/meta/miles_params_v9.1.txt");
  std::string line;
  for (int skip = 0; skip < 3 && std::getline(in, line); ++skip) {
  }
  while (std::getline(in, line)) {
    // The last column read ends at 63 + 9 = 72, so a shorter line would give cut fields or make
    // substr throw.
    if (line.size() < 72) continue;
    char* end = nullptr;
    std::string number = line.substr(22, 6);
    long n = std::strtol(number.c_str(), &end, 10);
    // A line without a number in the number column holds no star to file the values under.
    if (end == number.c_str()) continue;
    double teff = numberOrNaN(line.substr(47, 9));
    // A temperature of zero or below counts as unknown. The test is also false for NaN, which
    // therefore stays NaN. A number that occurs twice keeps its later line.
    out[static_cast<int>(n)] = {teff > 0 ? teff : kNaN, numberOrNaN(line.substr(56, 7)),
                                numberOrNaN(line.substr(63, 9))};
  }
  return out;
}

// A small fixed random generator (splitmix64), so the degradations are the same everywhere.
struct Random {
  // The whole state of the generator: the same seed and the same order of draws give the same
  // numbers. The additions and products wrap around, which is well defined for unsigned integers.
  std::uint64_t state;
  double uniform(double low, double high) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The upper 53 bits divided by 2^53 give a fraction from 0 to just below 1, and each such
    // value fits a double exactly.
    return low + (high - low) * static_cast<double>(z >> 11) / 9007199254740992.0;
  }
  double normal() {
    // Box-Muller method. The lower limit of 1e-12 keeps the logarithm finite and so bounds the
    // result at about 7.4 either way. u is drawn before v, and each call uses two draws.
    double u = uniform(1e-12, 1.0), v = uniform(0.0, 1.0);
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
  }
};

// The spectrum made to look like another instrument's (see scoreMilesCrossValidated).
void degrade(std::vector<float>& wavelength, std::vector<float>& flux, double libraryFwhm,
             Random& random) {
  // Both vectors must hold the same number of samples, at least two, because the mean step below
  // divides by n - 1. They are changed in place.
  const int n = static_cast<int>(flux.size());
  // A star coarser than the resolution drawn keeps its own: it is never sharpened.
  double fwhm = std::max(random.uniform(3.0, 6.0), libraryFwhm + 0.1);
  double step = (wavelength.back() - wavelength.front()) / (n - 1);
  // Widths of Gaussians add in quadrature, so only the missing part is applied. From 2.5 to 4.0 Å
  // this is sqrt(16 - 6.25) = 3.12 Å FWHM, or 1.33 Å sigma after the division by 2.3548. At a step
  // of 1 Å the half width becomes 6 samples and the kernel 13. The 0.1 added above keeps sigma
  // above zero, by which the kernel divides.
  double sigma = std::sqrt(fwhm * fwhm - libraryFwhm * libraryFwhm) / 2.3548 / step;
  int half = static_cast<int>(4 * sigma) + 1;
  std::vector<double> kernel(2 * half + 1);
  double total = 0;
  // The sum is kept so that dividing by it leaves a flat spectrum at its level.
  for (int k = -half; k <= half; ++k) total += kernel[k + half] = std::exp(-0.5 * k * k / (sigma * sigma));
  std::vector<float> broadened(n);
  for (int i = 0; i < n; ++i) {
    double s = 0;
    // Beyond either end the edge sample is repeated, so the ends do not sink towards zero.
    for (int k = -half; k <= half; ++k) s += kernel[k + half] * flux[std::clamp(i + k, 0, n - 1)];
    broadened[i] = static_cast<float>(s / total);
  }
  // The order of the draws from here on is part of the result: a draw added, removed or moved
  // changes the degraded spectra and with them the cross-validated scores.
  double rv = random.uniform(-400, 400), slope = random.uniform(-3, 3);
  double bend2 = 0.05 * random.normal(), bend3 = 0.03 * random.normal();
  double noise = 1.0 / random.uniform(30, 100), scale = std::pow(10.0, random.uniform(-15, 5));
  for (int i = 0; i < n; ++i) {
    // Zero at 4200 Å and -1 and 1 at 3800 and 4600 Å, so tilt and bends leave the flux at 4200 Å
    // as it is and grow towards the ends.
    double x = (wavelength[i] - 4200.0) / 400.0;
    double f = broadened[i] * std::pow(wavelength[i] / 4200.0, slope) *
               std::exp(bend2 * x * x + bend3 * x * x * x) * (1.0 + noise * random.normal());
    flux[i] = static_cast<float>(f * scale);
    // Shifted last, since the tilt and bends above need the unshifted wavelength. A velocity of
    // 400 km/s moves 4200 Å by about 5.6 Å.
    wavelength[i] = static_cast<float>(wavelength[i] * (1.0 + rv / kSpeedOfLightKms));
  }
}

// A star counts only if all three parameters are known on both sides, so that the one
// parameterCount is the right divisor for all three sums.
void addParameters(AccuracyScore& score, const RealSpectrum& star, const CrossValidated& result) {
  if (!result.typed || !std::isfinite(star.teffK) || !std::isfinite(star.logg) ||
      !std::isfinite(star.feh) || !std::isfinite(result.teffK) || !std::isfinite(result.logg) ||
      !std::isfinite(result.feh))
    return;
  // The temperature error is relative: 5500 K found for 5000 K gives 0.1 and adds 0.01. The other
  // two sums hold squared differences in dex.
  double t = (result.teffK - star.teffK) / star.teffK;
  score.teffSquares += t * t;
  score.loggSquares += (result.logg - star.logg) * (result.logg - star.logg);
  score.fehSquares += (result.feh - star.feh) * (result.feh - star.feh);
  ++score.parameterCount;
}

}  // namespace

// Appends to `spectra` and returns false only when the index or its heading line cannot be read.
// Lines with fewer than four fields, or with a type that parseMkType rejects, are left out without
// a message.
bool readRealSpectra(const std::string& folder, std::vector<RealSpectrum>& spectra,
                     std::string& error) {
  std::ifstream in(folder + "/index.csv");
  std::string line;
  if (!in || !std::getline(in, line)) {
    error = "cannot read " + folder + "/index.csv";
    return false;
  }
  auto parameters = milesParameters(folder);
  while (std::getline(in, line)) {
    std::vector<std::string> f = csvFields(line);
    if (f.size() < 4) continue;
    // Filled by position in the order of the struct's members, which is why the third column comes
    // last. A member added in the struct shifts these values.
    RealSpectrum s{f[0], f[1], f[3], MkType{kNaN, 0.0}, kNaN, kNaN, kNaN, f[2]};
    if (!parseMkType(s.type, s.mk)) continue;
    auto p = parameters.find(milesNumber(s.file));
    // The collection is checked as well because a file of another one may also start with "m" and
    // yield a number that belongs to a different star.
    if (s.library == "miles" && p != parameters.end()) {
      s.teffK = p->second[0];
      s.logg = p->second[1];
      s.feh = p->second[2];
    }
    spectra.push_back(s);
  }
  return true;
}

namespace {

// The pairs of files (relative to the collection) that the collection's same-star list says
// hold one star.
std::vector<std::pair<std::string, std::string>> sameStarFiles(const std::string& folder) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::ifstream in(folder + "/meta/same_star_across_libraries.csv");
  std::string line;
  // Drops the heading line. If the list is absent, both reads fail and no pairs result, so spectra
  // are then grouped by base name alone.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> f = csvFields(line);
    if (f.size() >= 4) pairs.emplace_back(f[1], f[3]);
  }
  return pairs;
}

}  // namespace

// Gives the file on the other side of each pair that has exactly one file under "miles/". A file
// may appear more than once, which does no harm as the callers only search the list.
std::vector<std::string> alsoInMiles(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& [a, b] : sameStarFiles(folder)) {
    const bool aInMiles = a.rfind("miles/", 0) == 0, bInMiles = b.rfind("miles/", 0) == 0;
    if (aInMiles != bInMiles) files.push_back(aInMiles ? b : a);
  }
  return files;
}

std::vector<ReferenceEntry> milesEntries(const std::string& folder,
                                         const std::vector<RealSpectrum>& spectra) {
  std::vector<ReferenceEntry> entries;
  for (const RealSpectrum& s : spectra) {
    if (s.library != "miles") continue;
    ReferenceEntry e;
    e.path = folder + "/" + s.file;
    // Drops the folder: "miles/m0081.txt" becomes "m0081.txt". crossValidate and withoutStarsOf
    // look stars up by this name, so it must match what baseName gives.
    e.star.file = s.file.substr(s.file.find('/') + 1);
    e.star.type = s.type;
    e.star.teffK = s.teffK;
    e.star.logg = s.logg;
    e.star.feh = s.feh;
    entries.push_back(e);
  }
  return entries;
}

// Resolution in Å by collection; MILES and any name not listed get 2.5. The value goes into the
// library entries and is also the width degrade starts from. For 9.0 the width drawn there, at
// most 6, is always replaced by 9.1.
double collectionFwhmAngstrom(const std::string& library) {
  if (library == "jhc1984") return 4.5;
  if (library == "stelib") return 3.0;
  if (library == "pickles1998") return 9.0;
  if (library == "gunnstryker1983") return 20.0;
  return 2.5;
}

namespace {

// Without a slash, npos + 1 wraps to 0 and the whole name is returned.
std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

// Gives each base name a group number, equal for files that hold one star. Numbers start as the
// position of first appearance, and each pair then merges two groups, so chains join too: with
// files 0, 1 and 2 and the pairs 0-1 and 1-2, all end as 0. Merging leaves gaps in the numbering.
std::map<std::string, int> starGroups(const std::string& folder,
                                      const std::vector<RealSpectrum>& spectra) {
  std::map<std::string, int> group;
  for (const RealSpectrum& s : spectra)
    group.emplace(baseName(s.file), static_cast<int>(group.size()));
  for (const auto& [fileA, fileB] : sameStarFiles(folder)) {
    auto a = group.find(baseName(fileA)), b = group.find(baseName(fileB));
    if (a == group.end() || b == group.end() || a->second == b->second) continue;
    // Both numbers are copied first because the loop rewrites the very entries that a and b point
    // to.
    const int from = b->second, to = a->second;
    for (auto& [file, g] : group)
      if (g == from) g = to;
  }
  return group;
}

// O stars have codes below 10. Those with a MILES spectrum are left out, since extendedEntries
// already takes that star from MILES.
std::vector<RealSpectrum> oStarExtras(const std::string& folder,
                                      const std::vector<RealSpectrum>& spectra) {
  const std::vector<std::string> inMiles = alsoInMiles(folder);
  std::vector<RealSpectrum> extras;
  for (const RealSpectrum& s : spectra) {
    if ((s.library == "jhc1984" || s.library == "stelib") && s.mk.spectralCode < 10.0 &&
        std::find(inMiles.begin(), inMiles.end(), s.file) == inMiles.end())
      extras.push_back(s);
  }
  return extras;
}

// MILES stars come first and the O stars after them. Unlike milesEntries, each entry also carries
// its resolution, name and collection; withoutStarsOf relies on the collection to remove a whole
// source.
std::vector<ReferenceEntry> extendedEntries(const std::string& folder,
                                            const std::vector<RealSpectrum>& spectra) {
  std::vector<RealSpectrum> stars;
  for (const RealSpectrum& s : spectra)
    if (s.library == "miles") stars.push_back(s);
  for (const RealSpectrum& s : oStarExtras(folder, spectra)) stars.push_back(s);
  std::vector<ReferenceEntry> entries;
  for (const RealSpectrum& s : stars) {
    ReferenceEntry e;
    e.path = folder + "/" + s.file;
    e.star.file = baseName(s.file);
    e.star.type = s.type;
    e.star.teffK = s.teffK;
    e.star.logg = s.logg;
    e.star.feh = s.feh;
    e.star.fwhmAngstrom = collectionFwhmAngstrom(s.library);
    e.star.name = s.star;
    e.star.source = s.library;
    entries.push_back(e);
  }
  return entries;
}

// An untyped star still counts in the totals, so failures lower the percentages instead of
// vanishing from them. It has no place in the confusion table, whose sum is therefore count minus
// untyped.
void addToScore(AccuracyScore& score, const MkType& published, bool typed, const MkType& found) {
  ++score.count;
  if (!typed) {
    ++score.untyped;
    if (published.luminosity > 0) ++score.groupCount;
    return;
  }
  double off = std::fabs(found.spectralCode - published.spectralCode);
  // The counts are cumulative: a difference of 1 adds to within[1] and within[2], an exact hit to
  // all three. The small tolerance absorbs rounding in codes with decimals.
  for (int k = 0; k < 3; ++k)
    if (off <= k + 1e-6) ++score.within[k];
  // A luminosity of 0 means that none was published, so the star says nothing about the luminosity
  // group.
  if (published.luminosity > 0) {
    ++score.groupCount;
    if (luminosityGroup(published.luminosity) == luminosityGroup(found.luminosity))
      ++score.groupRight;
  }
  // Ten codes make a class, from 0 for O to 6 for M: 12.5 falls in 1, B. The clamp keeps codes
  // outside the scale within the 7 by 7 table.
  auto classOf = [](double code) { return std::clamp(static_cast<int>(code / 10.0), 0, 6); };
  ++score.confusion[classOf(published.spectralCode)][classOf(found.spectralCode)];
}

// Nothing is left out here: a star that is also in the library would be compared with itself.
// accuracyReport removes such stars beforehand with withoutStarsOf.
AccuracyScore scoreSet(const std::string& folder, const std::vector<RealSpectrum>& set,
                       const ReferenceLibrary& library) {
  AccuracyScore score;
  for (const RealSpectrum& s : set) {
    const TypingResult r = typeFile(folder + "/" + s.file, library).result;
    addToScore(score, s.mk, r.typed(), r.mk);
  }
  return score;
}

// Replaces the library by what its file gives back, so that scores are measured on the values a
// reader of the file gets, not on those in memory.
bool throughItsFile(ReferenceLibrary& library, std::string& error) {
  std::string folder = (fs::temp_directory_path() / "korva-accuracy-XXXXXX").string();
  // mkdtemp writes the name it has chosen over the six X in place, so `folder` holds the real path
  // afterwards.
  if (mkdtemp(folder.data()) == nullptr) {
    error = "cannot make a temporary folder for the library";
    return false;
  }
  const std::string path = folder + "/library.korvaref";
  const bool ok = writeReferenceLibrary(library, path, error) &&
                  readReferenceLibrary(path, library, error);
  std::error_code ignored;
  // Reached after success and failure alike. The overload with an error code does not throw, so a
  // failed clean-up does not alter the result.
  fs::remove_all(folder, ignored);
  return ok;
}

// The 2.5 equals the width collectionFwhmAngstrom gives for MILES. The library goes through its
// file like those of libraryWithout, so their scores can be compared.
bool milesLibraryAsShipped(const std::string& folder, const std::vector<RealSpectrum>& spectra,
                           ReferenceLibrary& library, std::vector<std::string>& skipped,
                           std::string& error) {
  buildReferenceLibrary(milesEntries(folder, spectra), 2.5, library, skipped);
  return throughItsFile(library, error);
}

namespace {

// The spectrum in `path` on the grid of "Auto", divided by its peak there; false if unreadable.
bool peakNormalisedGrid(const std::string& path, GridSamples& samples) {
  auto spectrum = std::make_unique<ComparisonSpectrum>();
  ComparisonRead read = readComparisonSpectrum(path.c_str(), *spectrum);
  if (!read.opened || spectrum->count < 2) return false;
  resampleToGrid(spectrum->wavelength, spectrum->flux, spectrum->count, samples,
                 kGridStartAngstrom, kGridEndAngstrom, kGridStepAngstrom);
  float peak = 0.0f;
  for (int i = 0; i < kGridPointCount; ++i) peak = std::max(peak, samples.value[i]);
  // A spectrum without a positive sample has no usable peak: dividing by zero or by a negative
  // value would ruin or flip it.
  if (!(peak > 0.0f)) return false;
  for (float& v : samples.value) v /= peak;
  return true;
}

}  // namespace

AccuracyScore scoreSetByAutoFigure(const std::string& folder, const std::vector<RealSpectrum>& set,
                                   const std::vector<RealSpectrum>& standards) {
  // The standards are read and normalised once, before the loop over the stars. An unreadable one
  // keeps its index and is only marked, so grids, usable and standards stay parallel.
  std::vector<GridSamples> grids(standards.size());
  std::vector<char> usable(standards.size());
  for (std::size_t s = 0; s < standards.size(); ++s)
    usable[s] = peakNormalisedGrid(folder + "/" + standards[s].file, grids[s]);
  AccuracyScore score;
  auto program = std::make_unique<GridSamples>();
  for (const RealSpectrum& star : set) {
    bool read = peakNormalisedGrid(folder + "/" + star.file, *program);
    // Infinity doubles as the mark for "nothing found": it stays when the star cannot be read or
    // no standard is usable, and the star then counts as untyped.
    double best = std::numeric_limits<double>::infinity();
    std::size_t bestStar = 0;
    for (std::size_t s = 0; read && s < standards.size(); ++s) {
      if (!usable[s]) continue;
      int lag = findBestLag(*program, grids[s], kGridPointCount);
      double rms = rmsDifference(*program, grids[s], kGridPointCount, lag);
      // On equal rms the earlier standard stays, so the order of `standards` decides ties.
      if (rms < best) {
        best = rms;
        bestStar = s;
      }
    }
    // standards[bestStar] is evaluated even when nothing matched, so `standards` must not be
    // empty; addToScore ignores that type then.
    addToScore(score, star.mk, std::isfinite(best), standards[bestStar].mk);
  }
  return score;
}

namespace {

// The library without the stars `leftOut` takes (by index), its sample weights learned again
// without them, written and read back; false with the reason in `error`.
bool libraryWithout(const ReferenceLibrary& library,
                    const std::function<bool(std::size_t)>& leftOut, ReferenceLibrary& without,
                    std::string& error) {
  // Clears whatever the caller's object held, since the loop only appends.
  without = ReferenceLibrary{};
  without.fwhmAngstrom = library.fwhmAngstrom;
  for (std::size_t i = 0; i < library.stars.size(); ++i) {
    if (leftOut(i)) continue;
    without.stars.push_back(library.stars[i]);
    // Star i owns the kTypingPixels samples from i * kTypingPixels on. Stars and samples must be
    // copied together, or later stars would be paired with the wrong spectrum.
    without.spectra.insert(without.spectra.end(), library.spectra.begin() + i * kTypingPixels,
                           library.spectra.begin() + (i + 1) * kTypingPixels);
  }
  // Both steps see only the remaining stars, so the ones left out have no influence on the weights
  // they are typed with.
  prepareLevels(without);
  learnSampleWeights(without);
  return throughItsFile(without, error);
}

}  // namespace

std::vector<CrossValidated> crossValidate(const std::string& folder,
                                          const std::vector<RealSpectrum>& spectra,
                                          const ReferenceLibrary& library, int folds) {
  const std::map<std::string, int> groups = starGroups(folder, spectra);
  std::map<std::string, const RealSpectrum*> byFile;
  for (const RealSpectrum& s : spectra) byFile[baseName(s.file)] = &s;
  // Each star's fold: its star's place among the library's stars in order, so that every
  // spectrum of one star is left out together.
  const std::size_t count = library.stars.size();
  std::map<int, int> foldOfGroup;
  std::vector<int> foldOf(count);
  for (std::size_t i = 0; i < count; ++i) {
    auto g = groups.find(library.stars[i].file);
    // A star without a group gets a negative number of its own, which cannot meet a real group, as
    // those start at 0.
    const int group = g != groups.end() ? g->second : -1 - static_cast<int>(i);
    // New groups go round the folds in turn, and a known group keeps its fold. If stars 0 and 3
    // are one star, five stars get the folds 0, 1, 2, 0, 3. `folds` must be at least 1.
    auto [at, added] = foldOfGroup.emplace(group, static_cast<int>(foldOfGroup.size()) % folds);
    foldOf[i] = at->second;
  }
  std::vector<CrossValidated> out;
  for (int fold = 0; fold < folds; ++fold) {
    // The library without the fold, its sample weights learned again without it.
    ReferenceLibrary without;
    std::string error;
    // One failing fold gives an empty list, not the scores of the folds done so far.
    if (!libraryWithout(library, [&](std::size_t i) { return foldOf[i] == fold; }, without, error))
      return {};
    for (std::size_t i = 0; i < count; ++i) {
      if (foldOf[i] != fold) continue;
      auto found = byFile.find(library.stars[i].file);
      if (found == byFile.end()) continue;
      const RealSpectrum& star = *found->second;
      auto spectrum = std::make_unique<ComparisonSpectrum>();
      readComparisonSpectrum((folder + "/" + star.file).c_str(), *spectrum);
      std::vector<float> wavelength(spectrum->wavelength, spectrum->wavelength + spectrum->count);
      std::vector<float> flux(spectrum->flux, spectrum->flux + spectrum->count);
      // Seeded by the star's index in the library, so a star is degraded alike whatever the number
      // of folds, but differently once its index changes.
      Random random{0x5eed0000ull + i};
      degrade(wavelength, flux, collectionFwhmAngstrom(star.library), random);
      TypingResult r = typeSpectrum(wavelength.data(), flux.data(), static_cast<int>(flux.size()),
                                    without);
      // The result points into the caller's `spectra`, which must outlive it and must not be
      // resized meanwhile.
      out.push_back({&star, r.typed(), r.mk, r.teffK, r.logg, r.feh});
    }
  }
  return out;
}

// Typing is the costly part, so it is done once in crossValidate, and each subset is only counted
// here from the same list.
AccuracyScore scoreCrossValidated(const std::vector<CrossValidated>& typed,
                                  const std::function<bool(const RealSpectrum&)>& scored) {
  AccuracyScore score;
  for (const CrossValidated& c : typed) {
    if (!scored(*c.star)) continue;
    addToScore(score, c.star->mk, c.typed, c.mk);
    addParameters(score, *c.star, c);
  }
  return score;
}

ReferenceLibrary withoutStarsOf(const ReferenceLibrary& library, const std::string& source,
                                const std::map<std::string, int>& groups,
                                const std::vector<RealSpectrum>& set, std::string& error) {
  std::vector<int> setGroups;
  for (const RealSpectrum& s : set) {
    auto g = groups.find(baseName(s.file));
    if (g != groups.end()) setGroups.push_back(g->second);
  }
  // A star goes if it comes from `source`, or if any spectrum in the set shows the same star,
  // whichever collection the library took it from.
  auto leftOut = [&](const ReferenceStar& star) {
    auto g = groups.find(star.file);
    return star.source == source ||
           (g != groups.end() &&
            std::find(setGroups.begin(), setGroups.end(), g->second) != setGroups.end());
  };
  ReferenceLibrary without;
  // With nothing to leave out, the library is copied with the weights it has, which saves learning
  // them again. An empty library as result means failure, with the reason in `error`;
  // accuracyReport tests for that.
  if (std::none_of(library.stars.begin(), library.stars.end(), leftOut)) {
    without = library;
    return without;
  }
  if (!libraryWithout(library, [&](std::size_t i) { return leftOut(library.stars[i]); }, without,
                      error))
    return {};
  return without;
}

// Excluded files are compared with their folder, the form alsoInMiles returns, not by base name.
std::vector<RealSpectrum> developmentSet(const std::vector<RealSpectrum>& spectra,
                                         const std::string& library,
                                         const std::vector<std::string>& excludedFiles) {
  std::vector<RealSpectrum> set;
  for (const RealSpectrum& s : spectra)
    if (s.library == library &&
        std::find(excludedFiles.begin(), excludedFiles.end(), s.file) == excludedFiles.end())
      set.push_back(s);
  return set;
}

// An empty set gives 0 instead of a division by zero; 3 of 8 gives 37.5.
double percent(int part, int whole) { return whole > 0 ? 100.0 * part / whole : 0.0; }

namespace {

// printf into a string.
template <typename... Arguments>
void appendf(std::string& out, const char* format, Arguments... arguments) {
  // A longer line is cut at 255 characters. The arguments go on to a C variadic function, so
  // strings must be passed as c_str().
  char line[256];
  std::snprintf(line, sizeof line, format, arguments...);
  out += line;
}

// The column widths must match the heading printed in accuracyReport. The luminosity share is
// taken of groupCount, the others of all stars.
void appendRow(std::string& out, const char* set, const char* method, const AccuracyScore& s) {
  appendf(out, "%-22s %-10s %6.1f %6.1f %6.1f %6.1f %5d %5d\n", set, method,
          percent(s.within[0], s.count), percent(s.within[1], s.count),
          percent(s.within[2], s.count), percent(s.groupRight, s.groupCount), s.count, s.untyped);
}

void appendParameters(std::string& out, const char* set, const AccuracyScore& s) {
  // Keeps the divisions below from dividing by zero.
  if (s.parameterCount == 0) return;
  appendf(out, "%s, %d stars: Teff rms %.1f %%, log g rms %.2f dex, [Fe/H] rms %.2f dex\n", set,
          s.parameterCount, 100.0 * std::sqrt(s.teffSquares / s.parameterCount),
          std::sqrt(s.loggSquares / s.parameterCount), std::sqrt(s.fehSquares / s.parameterCount));
}

void appendConfusion(std::string& out, const char* set, const AccuracyScore& s) {
  appendf(out,
          "\n%s: published class (rows) against class found (columns)\n      O    B    A    F"
          "    G    K    M\n",
          set);
  // Rows and columns follow the order of classOf in addToScore, so the letters must stay in that
  // order too.
  for (int r = 0; r < 7; ++r) {
    appendf(out, "%c", "OBAFGKM"[r]);
    for (int c = 0; c < 7; ++c) appendf(out, " %4d", s.confusion[r][c]);
    out += '\n';
  }
}

// Four characters with its line end; reportInDocument counts on that length when it skips the
// opening fence.
constexpr const char* kFence = "```\n";

}  // namespace

std::string accuracyReport(const std::string& folder, const std::vector<RealSpectrum>& spectra,
                           const ReferenceLibrary& library) {
  std::vector<RealSpectrum> miles = developmentSet(spectra, "miles", {});
  std::vector<RealSpectrum> jhc = developmentSet(spectra, "jhc1984", {});
  std::vector<RealSpectrum> jhcNotO;
  for (const RealSpectrum& s : jhc)
    if (s.mk.spectralCode >= 10.0) jhcNotO.push_back(s);
  // Stars with a MILES spectrum are excluded because the Auto/peak rows use the MILES stars as
  // standards.
  std::vector<RealSpectrum> stelib = developmentSet(spectra, "stelib", alsoInMiles(folder));
  const std::map<std::string, int> groups = starGroups(folder, spectra);
  std::string error;
  const ReferenceLibrary withoutJhc = withoutStarsOf(library, "jhc1984", groups, jhc, error);
  const ReferenceLibrary withoutStelib = withoutStarsOf(library, "stelib", groups, stelib, error);
  if (withoutJhc.stars.empty() || withoutStelib.stars.empty()) return error + "\n";

  const AccuracyScore jhcScore = scoreSet(folder, jhc, withoutJhc);
  const AccuracyScore stelibScore = scoreSet(folder, stelib, withoutStelib);
  const std::vector<CrossValidated> typed = crossValidate(folder, spectra, library, 5);
  const AccuracyScore cv = scoreCrossValidated(typed, [](const RealSpectrum&) { return true; });
  // Stars without a known [Fe/H] drop out here, as any comparison with NaN is false. The same
  // holds for the metal-poor and hot subsets below.
  const AccuracyScore cvSolar =
      scoreCrossValidated(typed, [](const RealSpectrum& s) { return std::fabs(s.feh) < 0.3; });
  const AccuracyScore cvMiles =
      scoreCrossValidated(typed, [](const RealSpectrum& s) { return s.library == "miles"; });
  // Group 0 holds the supergiants. The first test keeps out stars without a published luminosity
  // class.
  const AccuracyScore cvSupergiants = scoreCrossValidated(typed, [](const RealSpectrum& s) {
    return s.mk.luminosity > 0 && luminosityGroup(s.mk.luminosity) == 0;
  });
  const AccuracyScore cvO =
      scoreCrossValidated(typed, [](const RealSpectrum& s) { return s.mk.spectralCode < 10.0; });
  const AccuracyScore cvPoor =
      scoreCrossValidated(typed, [](const RealSpectrum& s) { return s.feh < -1.0; });
  const AccuracyScore cvHot =
      scoreCrossValidated(typed, [](const RealSpectrum& s) { return s.teffK > 10000.0; });
  std::string out;
  appendf(out, "%-22s %-10s %6s %6s %6s %6s %5s %5s\n", "set", "method", "0sub%", "1sub%",
          "2sub%", "lum%", "n", "fail");
  appendRow(out, "JHC 1984", "engine", jhcScore);
  appendRow(out, "JHC 1984", "Auto/peak", scoreSetByAutoFigure(folder, jhc, miles));
  appendRow(out, "JHC 1984 without O", "engine", scoreSet(folder, jhcNotO, withoutJhc));
  appendRow(out, "JHC 1984 without O", "Auto/peak", scoreSetByAutoFigure(folder, jhcNotO, miles));
  appendRow(out, "STELIB not in MILES", "engine", stelibScore);
  appendRow(out, "STELIB not in MILES", "Auto/peak", scoreSetByAutoFigure(folder, stelib, miles));
  appendRow(out, "library 5 folds", "engine", cv);
  appendRow(out, "  of them MILES", "engine", cvMiles);
  appendRow(out, "  of them |[Fe/H]|<0.3", "engine", cvSolar);
  appendRow(out, "  of them [Fe/H]<-1", "engine", cvPoor);
  appendRow(out, "  of them supergiants", "engine", cvSupergiants);
  appendRow(out, "  of them O stars", "engine", cvO);
  out += '\n';
  appendParameters(out, "library cross-validated", cv);
  appendParameters(out, "  of them |[Fe/H]|<0.3", cvSolar);
  appendParameters(out, "  of them Teff>10000 K", cvHot);
  appendConfusion(out, "JHC 1984", jhcScore);
  appendConfusion(out, "STELIB not in MILES", stelibScore);
  appendConfusion(out, "library 5 folds", cv);
  return out;
}

std::string leaveOneOutReport(const std::string& folder, const std::vector<RealSpectrum>& spectra,
                              const ReferenceLibrary& library, int suspects) {
  const std::vector<RealSpectrum> jhc = developmentSet(spectra, "jhc1984", {});
  const std::vector<RealSpectrum> stelib =
      developmentSet(spectra, "stelib", alsoInMiles(folder));
  std::string out;
  appendf(out, "%-26s %-12s %5s %6s %6s %6s %6s %6s\n", "left out", "type", "peak", "JHC1",
          "JHClum", "STL1", "STL2", "STLlum");
  // Types both sets anew with the library given. JHC1 and STL1 are the shares within one subclass,
  // STL2 the share within two.
  auto row = [&](const char* name, const char* type, double peak, const ReferenceLibrary& l) {
    const AccuracyScore j = scoreSet(folder, jhc, l), t = scoreSet(folder, stelib, l);
    appendf(out, "%-26s %-12s %5.2f %6.1f %6.1f %6.1f %6.1f %6.1f\n", name, type, peak,
            percent(j.within[1], j.count), percent(j.groupRight, j.groupCount),
            percent(t.within[1], t.count), percent(t.within[2], t.count),
            percent(t.groupRight, t.groupCount));
  };
  const std::size_t count = library.stars.size();
  std::vector<std::pair<float, std::size_t>> peaks;
  for (std::size_t s = 0; s < count; ++s) {
    const float* at = library.spectra.data() + s * kTypingPixels;
    peaks.push_back({*std::max_element(at, at + kTypingPixels), s});
  }
  // Sorting through reverse iterators puts the highest peak first, so `suspects` picks the stars
  // with the most extreme samples. The row "(none)" is the baseline to compare with.
  std::sort(peaks.rbegin(), peaks.rend());
  row("(none)", "", 0.0, library);
  for (int k = 0; k < suspects && k < static_cast<int>(count); ++k) {
    const std::size_t left = peaks[k].second;
    ReferenceLibrary without;
    std::string error;
    // The rows finished so far are kept, with the reason added after them.
    if (!libraryWithout(library, [&](std::size_t s) { return s == left; }, without, error))
      return out + error + "\n";
    row(library.stars[left].file.c_str(), library.stars[left].type.c_str(), peaks[k].first,
        without);
  }
  return out;
}

// Only the file name enters the markers, not its folder. Each library thus has its own block in
// one document, while miles.korvaref keeps the fixed pair.
std::pair<std::string, std::string> reportMarkers(const std::string& libraryFile) {
  const std::string name = fs::path(libraryFile).filename().string();
  if (name == "miles.korvaref") return {kReportBegin, kReportEnd};
  return {"<!-- korva-type-accuracy report " + name + ": begin -->",
          "<!-- korva-type-accuracy report " + name + ": end -->"};
}

std::string reportInDocument(const std::string& document, const char* begin, const char* end) {
  const std::size_t from = document.find(begin), to = document.find(end);
  if (from == std::string::npos || to == std::string::npos || to < from) return {};
  const std::string block = document.substr(from, to - from);
  // First and last fence of the block, so fences inside the report do not cut it short. With only
  // one fence both positions are equal and the result is empty.
  const std::size_t open = block.find(kFence), close = block.rfind(kFence);
  if (open == std::string::npos || close <= open) return {};
  return block.substr(open + 4, close - open - 4);
}

bool putReportInDocument(std::string& document, const std::string& report, const char* begin,
                         const char* end) {
  const std::size_t from = document.find(begin), to = document.find(end);
  if (from == std::string::npos || to == std::string::npos || to < from) return false;
  // Replaces everything from the begin marker up to the end marker, which itself stays, so text
  // added by hand between them is lost. The report must end with a line end for the closing fence
  // to stand on its own line.
  document.replace(from, to - from, std::string(begin) + "\n" + kFence + report + kFence);
  return true;
}
