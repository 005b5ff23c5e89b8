// korva-type-accuracy: the accuracy of korva-type on the realdata collection, with a reference
// library made from MILES only: JHC 1984 and STELIB (without the stars MILES also holds) typed raw
// as their files are, and MILES cross-validated with each held-out fold degraded.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "typing/accuracy.h"

namespace {

// The subclass columns are shares of all scored spectra, untyped ones included, while lum% is a
// share of groupCount, the spectra whose published type has a luminosity class. The two therefore
// cannot be compared star for star.
void printRow(const char* set, const char* method, const AccuracyScore& s) {
  std::printf("%-22s %-10s %6.1f %6.1f %6.1f %6.1f %5d %5d\n", set, method,
              percent(s.within[0], s.count), percent(s.within[1], s.count),
              percent(s.within[2], s.count), percent(s.groupRight, s.groupCount), s.count,
              s.untyped);
}

void printParameters(const char* set, const AccuracyScore& s) {
  // Also keeps the divisions below from dividing by zero.
  if (s.parameterCount == 0) return;
  // The score holds sums of squares, turned into root mean squares here. Teff errors are relative,
  // hence the factor 100: three stars each off by 0.02 sum to 0.0012, the mean is 0.0004 and its
  // root 0.02, printed as 2.0 %.
  std::printf("%s, %d stars: Teff rms %.1f %%, log g rms %.2f dex, [Fe/H] rms %.2f dex\n", set,
              s.parameterCount, 100.0 * std::sqrt(s.teffSquares / s.parameterCount),
              std::sqrt(s.loggSquares / s.parameterCount),
              std::sqrt(s.fehSquares / s.parameterCount));
}

void printConfusion(const char* set, const AccuracyScore& s) {
  std::printf("\n%s: published class (rows) against class found (columns)\n      O    B    A    F"
              "    G    K    M\n",
              set);
  for (int r = 0; r < 7; ++r) {
    std::printf("%c", "OBAFGKM"[r]);
    for (int c = 0; c < 7; ++c) std::printf(" %4d", s.confusion[r][c]);
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* env = std::getenv("KORVA_REALDATA");
  // An argument wins over the environment variable, and an empty result from either leads to the
  // usage text.
  std::string folder = argc > 1 ? argv[1] : (env != nullptr ? env : "");
  if (folder.empty() || folder == "--help") {
    std::fprintf(stderr, "Usage: korva-type-accuracy REALDATA (or KORVA_REALDATA=REALDATA)\n");
    return 2;
  }
  std::vector<RealSpectrum> spectra;
  std::string error;
  if (!readRealSpectra(folder, spectra, error)) {
    std::fprintf(stderr, "korva-type-accuracy: %s\n", error.c_str());
    return 2;
  }
  std::vector<RealSpectrum> miles = developmentSet(spectra, "miles", {});
  ReferenceLibrary library;
  std::vector<std::string> skipped;
  buildReferenceLibrary(milesEntries(folder, miles), 2.5, library, skipped);
  std::vector<RealSpectrum> jhc = developmentSet(spectra, "jhc1984", {});
  // Spectral codes below 10 are class O (B0 is 10), so this set shows how much of the JHC result
  // depends on the O stars.
  std::vector<RealSpectrum> jhcNotO;
  for (const RealSpectrum& s : jhc)
    if (s.mk.spectralCode >= 10.0) jhcNotO.push_back(s);
  // Stars that MILES also holds are excluded, since the library would otherwise contain the very
  // star being typed.
  std::vector<RealSpectrum> stelib = developmentSet(spectra, "stelib", alsoInMiles(folder));

  AccuracyScore jhcScore = scoreSet(folder, jhc, library);
  AccuracyScore jhcNotOScore = scoreSet(folder, jhcNotO, library);
  AccuracyScore stelibScore = scoreSet(folder, stelib, library);
  AccuracyScore cv = scoreMilesCrossValidated(folder, spectra, 5);
  // Same folds and same degraded spectra as cv, because the random seed depends only on the star's
  // index; only the choice of scored stars differs.
  AccuracyScore cvSolar = scoreMilesCrossValidated(folder, spectra, 5, 0.3);

  std::printf("%-22s %-10s %6s %6s %6s %6s %5s %5s\n", "set", "method", "0sub%", "1sub%",
              "2sub%", "lum%", "n", "fail");
  printRow("JHC 1984", "engine", jhcScore);
  // This method compares with the MILES spectra directly and does not use the library built above.
  printRow("JHC 1984", "Auto/peak", scoreSetByAutoFigure(folder, jhc, miles));
  printRow("JHC 1984 without O", "engine", jhcNotOScore);
  printRow("JHC 1984 without O", "Auto/peak", scoreSetByAutoFigure(folder, jhcNotO, miles));
  printRow("STELIB not in MILES", "engine", stelibScore);
  printRow("STELIB not in MILES", "Auto/peak", scoreSetByAutoFigure(folder, stelib, miles));
  printRow("MILES 5-fold degraded", "engine", cv);
  printRow("  of them |[Fe/H]|<0.3", "engine", cvSolar);
  std::printf("\n");
  printParameters("MILES cross-validated", cv);
  printParameters("  of them |[Fe/H]|<0.3", cvSolar);
  printConfusion("JHC 1984", jhcScore);
  printConfusion("STELIB not in MILES", stelibScore);
  printConfusion("MILES 5-fold degraded", cv);
  return 0;
}
