// korva-type-calibration: learns and checks the constants of typing/typing_calibration.cpp on
// stars the library did not hold: each star of the shipped library typed against the others
// (with every spectrum of the same star left out), the development sets (JHC 1984 and STELIB
// without the stars MILES holds) as their files are, and degraded copies of all of them (noise to
// S/N 10, broadened to 12 A, cut to 4000-4400 A, shifted by 400 km/s). It prints the constants
// learned (fitted on all the stars), and the calibration tables of docs/typing.md: out of fold
// (fitted on half the stars, checked on the other half) and as the program now ships them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "classify/standard_spectrum.h"
#include "tools/accuracy.h"
#include "typing/log_grid.h"
#include "typing/reference_library.h"
#include "typing/typing_calibration.h"
#include "typing/typing_engine.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kCoverage = 0.68;

// One typing of a spectrum whose published values are known.
struct Sample {
  int group;            // the star (all its spectra in all libraries): the unit of a fold
  std::string set;      // "library", "jhc1984", "stelib", each with a degradation after '/'
  MkType truth;         // published type
  double teffK, logg, feh;  // published parameters (NaN when unknown)
  double rvKms;         // the velocity given to the copy (NaN when the star's is unknown)
  TypingResult result;  // as the engine typed it
};

std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

struct Raw {
  std::vector<float> wavelength, flux;
};

// The spectrum made worse in one way: "noise" (S/N 10), "broad" (to 12 A from `fwhm`), "cut"
// (4000-4400 A), "shift" (+400 km/s); "" leaves it.
Raw degraded(const Raw& in, const std::string& how, double fwhm, std::mt19937_64& random) {
  Raw out = in;
  const int n = static_cast<int>(in.flux.size());
  if (how == "noise") {
    std::normal_distribution<double> normal(0.0, 0.1);
    for (float& f : out.flux) f = static_cast<float>(f * (1.0 + normal(random)));
  } else if (how == "broad") {
    double step = (in.wavelength.back() - in.wavelength.front()) / (n - 1);
    double sigma = std::sqrt(144.0 - fwhm * fwhm) / 2.3548 / step;
    int half = static_cast<int>(4.0 * sigma) + 1;
    for (int i = 0; i < n; ++i) {
      double sum = 0.0, total = 0.0;
      for (int k = -half; k <= half; ++k) {
        double w = std::exp(-0.5 * k * k / (sigma * sigma));
        sum += w * in.flux[std::clamp(i + k, 0, n - 1)];
        total += w;
      }
      out.flux[i] = static_cast<float>(sum / total);
    }
  } else if (how == "cut") {
    out = {};
    for (int i = 0; i < n; ++i)
      if (in.wavelength[i] >= 4000.0f && in.wavelength[i] <= 4400.0f) {
        out.wavelength.push_back(in.wavelength[i]);
        out.flux.push_back(in.flux[i]);
      }
  } else if (how == "shift") {
    for (float& w : out.wavelength) w = static_cast<float>(w * (1.0 + 400.0 / kSpeedOfLightKms));
  }
  return out;
}

// Types every spectrum of `set` and its degraded copies, leaving out of the library the stars of
// its group.
void typeSet(const std::string& folder, const std::vector<RealSpectrum>& set, const char* label,
             const ReferenceLibrary& library, const std::map<std::string, int>& groups,
             std::vector<Sample>& samples) {
  std::map<int, std::vector<std::size_t>> libraryByGroup;
  for (std::size_t i = 0; i < library.stars.size(); ++i) {
    auto g = groups.find(baseName(library.stars[i].file));
    if (g != groups.end()) libraryByGroup[g->second].push_back(i);
  }
  auto spectrum = std::make_unique<ComparisonSpectrum>();
  for (const RealSpectrum& s : set) {
    readComparisonSpectrum((folder + "/" + s.file).c_str(), *spectrum);
    Raw raw{std::vector<float>(spectrum->wavelength, spectrum->wavelength + spectrum->count),
            std::vector<float>(spectrum->flux, spectrum->flux + spectrum->count)};
    const int group = groups.at(baseName(s.file));
    std::mt19937_64 random(static_cast<std::uint64_t>(group) * 7919u + 17u);
    for (const char* how : {"", "noise", "broad", "cut", "shift"}) {
      Raw copy = degraded(raw, how, collectionFwhmAngstrom(s.library), random);
      Sample sample{group, std::string(label) + (*how ? "/" : "") + how, s.mk, s.teffK, s.logg,
                    s.feh, kNaN, {}};
      if (s.library == "miles") sample.rvKms = std::string(how) == "shift" ? 400.0 : 0.0;
      sample.result = typeSpectrum(copy.wavelength.data(), copy.flux.data(),
                                   static_cast<int>(copy.flux.size()), library,
                                   libraryByGroup[group]);
      samples.push_back(std::move(sample));
    }
  }
}

bool withinOne(const Sample& s) {
  return s.result.typed() && std::fabs(s.result.mk.spectralCode - s.truth.spectralCode) <= 1.0 + 1e-6;
}

// Logistic regression by Newton's method (a small ridge keeps it finite on separable data).
std::array<double, kQualityTerms> fitLogistic(const std::vector<const Sample*>& rows) {
  std::array<double, kQualityTerms> beta{};
  for (int iteration = 0; iteration < 30; ++iteration) {
    double h[kQualityTerms][kQualityTerms + 1] = {};
    for (const Sample* s : rows) {
      auto x = qualityTerms(s->result.evidence);
      double z = 0.0;
      for (int k = 0; k < kQualityTerms; ++k) z += beta[k] * x[k];
      double p = 1.0 / (1.0 + std::exp(-z)), y = withinOne(*s) ? 1.0 : 0.0;
      for (int r = 0; r < kQualityTerms; ++r) {
        for (int c = 0; c < kQualityTerms; ++c) h[r][c] += p * (1.0 - p) * x[r] * x[c];
        h[r][kQualityTerms] += (y - p) * x[r];
      }
    }
    for (int r = 0; r < kQualityTerms; ++r) {
      h[r][r] += 1e-3;
      h[r][kQualityTerms] -= 1e-3 * beta[r];
    }
    for (int col = 0; col < kQualityTerms; ++col) {
      int pivot = col;
      for (int r = col + 1; r < kQualityTerms; ++r)
        if (std::fabs(h[r][col]) > std::fabs(h[pivot][col])) pivot = r;
      std::swap(h[pivot], h[col]);
      for (int r = 0; r < kQualityTerms; ++r) {
        if (r == col) continue;
        double f = h[r][col] / h[col][col];
        for (int c = col; c <= kQualityTerms; ++c) h[r][c] -= f * h[col][c];
      }
    }
    for (int k = 0; k < kQualityTerms; ++k) beta[k] += h[k][kQualityTerms] / h[k][k];
  }
  return beta;
}

double logistic(const std::array<double, kQualityTerms>& beta, const QualityEvidence& e) {
  auto x = qualityTerms(e);
  double z = 0.0;
  for (int k = 0; k < kQualityTerms; ++k) z += beta[k] * x[k];
  return 1.0 / (1.0 + std::exp(-z));
}

// Whether the published code lies in the range of half-width h about the code found, its ends
// rounded outward to the half subclass as the summary writes them.
bool typeInRange(const Sample& s, double h) {
  double low = std::floor(2.0 * (s.result.mk.spectralCode - h)) / 2.0;
  double high = std::ceil(2.0 * (s.result.mk.spectralCode + h)) / 2.0;
  return s.truth.spectralCode >= low - 1e-6 && s.truth.spectralCode <= high + 1e-6;
}

// The half-widths per tenth of quality (by `quality` of each row) that hold nearest 68 %, never
// wider at a higher quality.
std::array<double, 10> fitHalfWidths(const std::vector<const Sample*>& rows,
                                     const std::function<double(const Sample&)>& quality) {
  std::array<double, 10> width{};
  for (int bin = 0; bin < 10; ++bin) {
    std::vector<const Sample*> in;
    for (const Sample* s : rows)
      if (std::min(static_cast<int>(quality(*s) * 10.0), 9) == bin) in.push_back(s);
    double best = 0.0, bestMiss = HUGE_VAL;
    for (double h = 0.0; h < 30.0 && !in.empty(); h += 0.05) {
      int inside = 0;
      for (const Sample* s : in) inside += typeInRange(*s, h);
      double miss = std::fabs(static_cast<double>(inside) / in.size() - kCoverage);
      if (miss < bestMiss - 1e-9) {
        bestMiss = miss;
        best = h;
      }
    }
    width[bin] = in.size() < 20 ? -1.0 : best;  // too few to tell: taken from its neighbours
  }
  for (int bin = 0; bin < 10; ++bin)
    if (width[bin] < 0.0) width[bin] = bin > 0 ? width[bin - 1] : 4.0;
  for (int bin = 1; bin < 10; ++bin) width[bin] = std::min(width[bin], width[bin - 1]);
  return width;
}

struct ErrorFit {
  double floor, scale, byQuality, byCoverage;  // as the ErrorModel of typing_calibration.cpp
};

// One row of an error fit: the error, the neighbours' spread, the typing's quality and coverage,
// and the kind of copy it is (a number per set).
struct ErrorRow {
  double error, spread, quality, coverage;
  int kind;
};

double modelError(const ErrorFit& fit, const ErrorRow& row) {
  return std::hypot(fit.floor, fit.scale * row.spread) *
         (1.0 + fit.byQuality * (1.0 - row.quality) + fit.byCoverage * (1.0 - row.coverage));
}

// The model that holds 68 % of |error| over all the rows and comes nearest 68 % on each kind of
// copy (the largest miss the least): for each scale and widening, the floor by bisection.
ErrorFit fitError(const std::vector<ErrorRow>& rows) {
  ErrorFit best{0, 0, 0, 0};
  double bestMiss = HUGE_VAL;
  int kinds = 0;
  for (const ErrorRow& r : rows) kinds = std::max(kinds, r.kind + 1);
  for (double scale : {0.0, 0.5, 1.0, 2.0})
    for (double byQuality : {0.0, 0.5, 1.0, 2.0, 3.0, 4.0, 6.0})
      for (double byCoverage : {0.0, 0.5, 1.0, 2.0, 3.0, 4.0}) {
        auto share = [&](double floor) {
          int inside = 0;
          for (const ErrorRow& r : rows)
            inside += std::fabs(r.error) <= modelError({floor, scale, byQuality, byCoverage}, r);
          return static_cast<double>(inside) / rows.size();
        };
        double low = 0.0, high = 1e4;
        for (int k = 0; k < 60; ++k) {
          double mid = 0.5 * (low + high);
          (share(mid) >= kCoverage ? high : low) = mid;
        }
        const ErrorFit fit{high, scale, byQuality, byCoverage};
        std::vector<int> inside(kinds, 0), count(kinds, 0);
        for (const ErrorRow& r : rows) {
          ++count[r.kind];
          inside[r.kind] += std::fabs(r.error) <= modelError(fit, r);
        }
        double miss = 0.0;
        for (int k = 0; k < kinds; ++k)
          if (count[k] > 0)
            miss = std::max(miss, std::fabs(static_cast<double>(inside[k]) / count[k] - kCoverage));
        if (miss < bestMiss - 1e-9) {
          bestMiss = miss;
          best = fit;
        }
      }
  return best;
}

// The kind of copy a set's label names: 0 as it is, 1-4 the degradations.
int kindOf(const std::string& set) {
  const char* kinds[] = {"/noise", "/broad", "/cut", "/shift"};
  for (int k = 0; k < 4; ++k)
    if (set.find(kinds[k]) != std::string::npos) return k + 1;
  return 0;
}

double share(int part, int whole) { return whole > 0 ? 100.0 * part / whole : 0.0; }

// The rows' calibration of quality in tenths: count, mean quality, share within one subclass.
void printQualityTable(const char* title, const std::vector<const Sample*>& rows,
                       const std::function<double(const Sample&)>& quality) {
  std::printf("\n%s\n\n| quality | stars | mean quality | within one subclass |\n|---|---|---|---|\n",
              title);
  for (int bin = 0; bin < 10; ++bin) {
    int n = 0, right = 0;
    double sum = 0.0;
    for (const Sample* s : rows) {
      double q = quality(*s);
      if (std::min(static_cast<int>(q * 10.0), 9) != bin) continue;
      ++n;
      sum += q;
      right += withinOne(*s);
    }
    if (n > 0)
      std::printf("| %.1f-%.1f | %d | %.2f | %.2f |\n", bin / 10.0, (bin + 1) / 10.0, n, sum / n,
                  static_cast<double>(right) / n);
  }
}

// The same per kind of copy: for each tenth of quality, the share within one subclass and the
// count in each of the development sets as they are, the library left out, and each degradation.
void printQualityByKind(const std::vector<const Sample*>& rows,
                        const std::function<double(const Sample&)>& quality) {
  const char* kinds[] = {"development sets", "library left out", "noise", "broad", "cut", "shift"};
  auto kindOfRow = [](const Sample& s) {
    int kind = kindOf(s.set);
    return kind > 0 ? kind + 1 : (s.set == "library" ? 1 : 0);
  };
  std::printf("\n| quality |");
  for (const char* k : kinds) std::printf(" %s |", k);
  std::printf("\n|---|---|---|---|---|---|---|\n");
  for (int bin = 0; bin < 10; ++bin) {
    std::array<int, 6> n{}, right{};
    for (const Sample* s : rows) {
      if (std::min(static_cast<int>(quality(*s) * 10.0), 9) != bin) continue;
      ++n[kindOfRow(*s)];
      right[kindOfRow(*s)] += withinOne(*s);
    }
    std::printf("| %.1f-%.1f |", bin / 10.0, (bin + 1) / 10.0);
    for (int k = 0; k < 6; ++k)
      if (n[k] > 0)
        std::printf(" %.2f (%d) |", static_cast<double>(right[k]) / n[k], n[k]);
      else
        std::printf(" |");
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* env = std::getenv("KORVA_REALDATA");
  std::string folder = argc > 1 ? argv[1] : (env != nullptr ? env : "");
  std::string libraryPath = argc > 2 ? argv[2] : "";
  if (folder.empty() || folder == "--help" || libraryPath.empty()) {
    std::fprintf(stderr, "Usage: korva-type-calibration REALDATA LIBRARY\n");
    return 2;
  }
  std::vector<RealSpectrum> spectra;
  std::string error;
  ReferenceLibrary library;
  if (!readRealSpectra(folder, spectra, error) ||
      !readReferenceLibrary(libraryPath, library, error)) {
    std::fprintf(stderr, "korva-type-calibration: %s\n", error.c_str());
    return 2;
  }
  const std::map<std::string, int> groups = starGroups(folder, spectra);
  std::map<std::string, const RealSpectrum*> byFile;
  for (const RealSpectrum& s : spectra) byFile[baseName(s.file)] = &s;
  std::vector<RealSpectrum> inLibrary;
  for (const ReferenceStar& star : library.stars)
    if (auto s = byFile.find(baseName(star.file)); s != byFile.end()) inLibrary.push_back(*s->second);

  std::vector<Sample> samples;
  typeSet(folder, inLibrary, "library", library, groups, samples);
  typeSet(folder, developmentSet(spectra, "jhc1984", {}), "jhc1984", library, groups, samples);
  typeSet(folder, developmentSet(spectra, "stelib", alsoInMiles(folder)), "stelib", library,
          groups, samples);

  std::vector<const Sample*> typed, half[2];
  for (const Sample& s : samples) {
    if (!s.result.typed()) continue;
    typed.push_back(&s);
    half[s.group % 2].push_back(&s);
  }
  std::printf("%zu spectra typed of %zu (%zu library stars, %zu spectra in all)\n", typed.size(),
              samples.size(), inLibrary.size(), samples.size() / 5);

  // Out of fold: each half's quality and widths from a model fitted on the other half.
  std::map<const Sample*, double> foldQuality;
  std::map<const Sample*, double> foldWidth;
  for (int fold = 0; fold < 2; ++fold) {
    auto beta = fitLogistic(half[1 - fold]);
    auto q = [&](const Sample& s) { return logistic(beta, s.result.evidence); };
    auto widths = fitHalfWidths(half[1 - fold], q);
    for (const Sample* s : half[fold]) {
      foldQuality[s] = q(*s);
      foldWidth[s] = widths[std::min(static_cast<int>(q(*s) * 10.0), 9)];
    }
  }
  auto all = fitLogistic(typed);
  std::printf("\nconstexpr std::array<double, kQualityTerms> kQualityCoefficients = {");
  for (int k = 0; k < kQualityTerms; ++k) std::printf("%s%.4f", k ? ", " : "", all[k]);
  auto widths = fitHalfWidths(typed, [&](const Sample& s) { return logistic(all, s.result.evidence); });
  std::printf("};\nconstexpr std::array<double, 10> kTypeHalfWidth = {");
  for (int k = 0; k < 10; ++k) std::printf("%s%.2f", k ? ", " : "", widths[k]);
  std::printf("};\n");

  // The parameters' and the velocity's error models, fitted on all and out of fold.
  struct Column {
    const char* name;
    std::function<bool(const Sample&)> known;
    std::function<double(const Sample&)> error, spread, shipped;
  };
  std::vector<Column> columns = {
      {"teff_err (relative)",
       [](const Sample& s) { return std::isfinite(s.teffK) && std::isfinite(s.result.teffK); },
       [](const Sample& s) { return std::log(s.result.teffK / s.teffK); },
       [](const Sample& s) { return s.result.spread.lnTeff; },
       [](const Sample& s) { return s.result.teffErrK / s.result.teffK; }},
      {"logg_err", [](const Sample& s) { return std::isfinite(s.logg) && std::isfinite(s.result.logg); },
       [](const Sample& s) { return s.result.logg - s.logg; },
       [](const Sample& s) { return s.result.spread.logg; },
       [](const Sample& s) { return s.result.loggErr; }},
      {"feh_err", [](const Sample& s) { return std::isfinite(s.feh) && std::isfinite(s.result.feh); },
       [](const Sample& s) { return s.result.feh - s.feh; },
       [](const Sample& s) { return s.result.spread.feh; },
       [](const Sample& s) { return s.result.fehErr; }},
      {"rv_err_kms", [](const Sample& s) { return std::isfinite(s.rvKms); },
       [](const Sample& s) { return (s.result.rvKms - s.rvKms) / std::sqrt(s.result.fwhmAngstrom); },
       [](const Sample& s) { return s.result.spread.rvKms / std::sqrt(s.result.fwhmAngstrom); },
       [](const Sample& s) { return s.result.rvErrKms / std::sqrt(s.result.fwhmAngstrom); }},
  };
  std::printf("\nerror models sqrt(floor^2 + (scale spread)^2) (1 + m (1 - quality)), fitted on "
              "all:\n");
  std::vector<std::map<const Sample*, double>> foldError(columns.size());
  for (std::size_t c = 0; c < columns.size(); ++c) {
    std::vector<ErrorRow> rows, byHalf[2];
    for (const Sample* s : typed)
      if (columns[c].known(*s)) {
        const double coverage = s->result.evidence.coverage;
        rows.push_back({columns[c].error(*s), columns[c].spread(*s),
                        logistic(all, s->result.evidence), coverage, kindOf(s->set)});
        byHalf[s->group % 2].push_back(
            {rows.back().error, rows.back().spread, foldQuality.at(s), coverage, rows.back().kind});
      }
    ErrorFit fit = fitError(rows);
    std::printf("  %s: {%.4f, %.2f, %.2f, %.2f} (%zu spectra)\n", columns[c].name, fit.floor,
                fit.scale, fit.byQuality, fit.byCoverage, rows.size());
    for (int fold = 0; fold < 2; ++fold) {
      ErrorFit other = fitError(byHalf[1 - fold]);
      for (const Sample* s : half[fold])
        if (columns[c].known(*s))
          foldError[c][s] = modelError(
              other, {0.0, columns[c].spread(*s), foldQuality.at(s), s->result.evidence.coverage, 0});
    }
  }

  // The tables: out of fold, then as shipped.
  for (int shipped = 0; shipped < 2; ++shipped) {
    auto quality = [&](const Sample& s) { return shipped ? s.result.quality : foldQuality.at(&s); };
    printQualityTable(shipped ? "quality as shipped, all spectra" : "quality out of fold, all spectra",
                      typed, quality);
    printQualityByKind(typed, quality);
    std::printf("\n%s: the share of the published value inside the 68 %% range\n\n| set | spectra "
                "| type_low-type_high |",
                shipped ? "as shipped" : "out of fold");
    for (const Column& c : columns) std::printf(" %s |", c.name);
    std::printf("\n|---|---|---|---|---|---|---|\n");
    std::map<std::string, std::vector<const Sample*>> bySet;
    for (const Sample* s : typed) {
      bySet[s->set].push_back(s);
      bySet["all"].push_back(s);
    }
    for (const auto& [set, rows] : bySet) {
      int typeIn = 0;
      for (const Sample* s : rows) {
        bool in = shipped ? s->truth.spectralCode >= s->result.typeLowCode - 1e-6 &&
                                s->truth.spectralCode <= s->result.typeHighCode + 1e-6
                          : typeInRange(*s, foldWidth.at(s));
        typeIn += in;
      }
      std::printf("| %s | %zu | %.1f |", set.c_str(), rows.size(), share(typeIn, static_cast<int>(rows.size())));
      for (std::size_t c = 0; c < columns.size(); ++c) {
        int known = 0, in = 0;
        for (const Sample* s : rows) {
          if (!columns[c].known(*s)) continue;
          ++known;
          double e = shipped ? columns[c].shipped(*s) : foldError[c].at(s);
          in += std::fabs(columns[c].error(*s)) <= e;
        }
        if (known > 0)
          std::printf(" %.1f (%d) |", share(in, known), known);
        else
          std::printf(" |");
      }
      std::printf("\n");
    }
  }
  // The velocities and resolutions: the median velocity error of each set of known velocity, and
  // how often the resolution found at S/N 10 lies within 25 % of the one found without noise.
  std::printf("\n| set | spectra | median velocity error, km/s | median signed error |\n"
              "|---|---|---|---|\n");
  std::map<std::string, std::vector<double>> rvErrors;
  for (const Sample* s : typed)
    if (std::isfinite(s->rvKms)) rvErrors[s->set].push_back(s->result.rvKms - s->rvKms);
  for (auto& [set, errors] : rvErrors) {
    std::sort(errors.begin(), errors.end());
    const double signedMedian = errors[errors.size() / 2];
    for (double& e : errors) e = std::fabs(e);
    std::sort(errors.begin(), errors.end());
    std::printf("| %s | %zu | %.1f | %+.1f |\n", set.c_str(), errors.size(), errors[errors.size() / 2],
                signedMedian);
  }
  std::map<std::pair<std::string, int>, std::array<double, 2>> fwhmByStar;  // clean, noisy
  for (const Sample* s : typed) {
    std::string set = s->set.substr(0, s->set.find('/'));
    if (s->set == set) fwhmByStar[{set, s->group}][0] = s->result.fwhmAngstrom;
    if (s->set == set + "/noise") fwhmByStar[{set, s->group}][1] = s->result.fwhmAngstrom;
  }
  std::map<std::string, std::array<int, 2>> fwhmWithin;  // within 25 %, compared
  for (const auto& [key, fwhm] : fwhmByStar) {
    if (fwhm[0] <= 0.0 || fwhm[1] <= 0.0) continue;
    ++fwhmWithin[key.first][1];
    fwhmWithin[key.first][0] += std::fabs(fwhm[1] - fwhm[0]) <= 0.25 * fwhm[0];
  }
  for (const auto& [set, counts] : fwhmWithin)
    std::printf("fwhm_A at S/N 10 within 25 %% of the noiseless estimate, %s: %d of %d (%.1f %%)\n",
                set.c_str(), counts[0], counts[1], share(counts[0], counts[1]));
  std::map<std::string, int> untyped;
  for (const Sample& s : samples)
    if (!s.result.typed()) ++untyped[s.set + ": " + s.result.reason.substr(0, 40) + " " + formatMkType(s.truth)];
  std::printf("\nnot typed:\n");
  for (const auto& [why, count] : untyped) std::printf("  %d %s\n", count, why.c_str());
  return 0;
}
