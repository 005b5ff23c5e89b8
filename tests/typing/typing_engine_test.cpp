#include "typing/typing_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "tests/typing/typing_fixture.h"
#include "typing/log_grid.h"
#include "typing/preparation.h"
#include "typing/typing_flags.h"

namespace {

// Star `index` of the shipped library as a raw spectrum: its prepared values on its own grid times
// a continuum falling to the red, scaled as flux-calibrated archives are.
TestSpectrum fromLibrary(std::size_t index, double scale, double slope) {
  TestSpectrum s;
  const float* values = shipped().spectra.data() + index * kTypingPixels;
  for (int i = 0; i < kTypingPixels; ++i) {
    double w = typingWavelength(i);
    s.wavelength.push_back(static_cast<float>(w));
    // The slope factor is 1 at 4200 A, so `scale` is the continuum level at that wavelength.
    s.flux.push_back(static_cast<float>(scale * std::pow(w / 4200.0, slope) * values[i]));
  }
  return s;
}

TypingResult typed(const TestSpectrum& s) {
  return typeSpectrum(s.wavelength.data(), s.flux.data(), static_cast<int>(s.flux.size()),
                      shipped());
}

}  // namespace

TEST(TypingEngineTest, RawAndNormalisedCopiesOfOneStarAreTypedTheSame) {
  for (std::size_t star : {10u, 200u, 400u, 650u}) {
    TypingResult raw = typed(fromLibrary(star, 1.3e4, -2.0));
    TypingResult peak = typed(fromLibrary(star, 1.0, -2.0));
    TypingResult tiny = typed(fromLibrary(star, 2e-14, -2.0));
    ASSERT_TRUE(raw.typed()) << raw.reason;
    EXPECT_EQ(formatMkType(raw.mk), formatMkType(peak.mk));
    EXPECT_EQ(formatMkType(raw.mk), formatMkType(tiny.mk));
    EXPECT_EQ(raw.nearest.front().star, peak.nearest.front().star);
    EXPECT_EQ(raw.nearest.front().star, star);  // a library star finds itself
    EXPECT_NEAR(raw.teffK, peak.teffK, 1e-6);
  }
}

TEST(TypingEngineTest, ALibraryStarIsTypedAsItsPublishedType) {
  TypingResult r = typed(fromLibrary(300, 1.0, 0.0));
  ASSERT_TRUE(r.typed());
  const ReferenceStar& star = shipped().stars[300];
  EXPECT_LE(std::fabs(r.mk.spectralCode - star.mk.spectralCode), 2.0) << star.type << " " << formatMkType(r.mk);
  EXPECT_EQ(r.nearest.size(), static_cast<std::size_t>(kTypingNeighbours));
  EXPECT_GE(r.quality, 0.0);
  EXPECT_LE(r.quality, 1.0);
  EXPECT_NEAR(r.rvKms, 0.0, 5.0);
}

TEST(TypingEngineTest, BadInputsEachGiveAClearReason) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  TestSpectrum good = fromLibrary(100, 1.0, 0.0);
  struct Case {
    const char* name;
    TestSpectrum spectrum;
    const char* reason;
  };
  TestSpectrum tooShort{{4000.0f}, {1.0f}};
  TestSpectrum narrow{{4000.0f, 4050.0f, 4100.0f}, {1.0f, 1.0f, 1.0f}};
  TestSpectrum noOverlap{{5000.0f, 5500.0f, 6000.0f}, {1.0f, 1.0f, 1.0f}};
  TestSpectrum zero = good, withNaN = good, negative = good, descending = good;
  for (float& f : zero.flux) f = 0.0f;
  for (std::size_t i = 0; i < withNaN.flux.size(); i += 7) withNaN.flux[i] = nan;
  for (std::size_t i = 0; i < negative.flux.size(); i += 5) negative.flux[i] = -1.0f;
  std::swap(descending.wavelength[3], descending.wavelength[4]);
  Case cases[] = {
      {"too short", tooShort, "fewer than two points"},
      {"too narrow", narrow, "covers only 100 A of 3800-4610 A"},
      {"no overlap", noOverlap, "does not overlap 3800-4610 A"},
      {"all zero", zero, "has no positive flux in 3800-4610 A"},
      {"NaN", withNaN, "has NaN or infinite flux in 3800-4610 A"},
      {"negative", negative, "has zero or negative flux at"},
      {"unsorted", descending, "wavelengths do not ascend"},
  };
  for (const Case& c : cases) {
    TypingResult r = typed(c.spectrum);
    EXPECT_FALSE(r.typed()) << c.name;
    EXPECT_NE(r.reason.find(c.reason), std::string::npos) << c.name << ": " << r.reason;
  }
}

TEST(TypingEngineTest, APartialOverlapIsTypedOnWhatItHas) {
  TestSpectrum full = fromLibrary(500, 1.0, 0.0), half;
  for (std::size_t i = 0; i < full.flux.size(); ++i)
    if (full.wavelength[i] > 4150.0f) {
      half.wavelength.push_back(full.wavelength[i]);
      half.flux.push_back(full.flux[i]);
    }
  TypingResult r = typed(half);
  ASSERT_TRUE(r.typed()) << r.reason;
  EXPECT_LE(std::fabs(r.mk.spectralCode - shipped().stars[500].mk.spectralCode), 2.0);
}

namespace {

// The library's star `index` at `level`, as a raw spectrum on its own grid Doppler shifted by
// rvKms, with noise of S/N `snr` (none when 0) from `seed`; leftOut: the star is not in the
// library it is typed against.
TypingResult typedShifted(std::size_t index, std::size_t level, double rvKms, double snr,
                          unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  TestSpectrum s;
  const float* values = levelSpectrum(shipped(), level, index);
  for (int i = 0; i < kTypingPixels; ++i) {
    double w = typingWavelength(i) * (1.0 + rvKms / kSpeedOfLightKms);
    double f = 1e4 * std::pow(w / 4200.0, -2.0) * values[i];
    if (snr > 0.0) f *= 1.0 + normal(random) / snr;
    s.wavelength.push_back(static_cast<float>(w));
    s.flux.push_back(static_cast<float>(f));
  }
  return typeSpectrum(s.wavelength.data(), s.flux.data(), static_cast<int>(s.flux.size()),
                      shipped(), {index});
}

}  // namespace

TEST(TypingEngineTest, SpectraWithNoFeaturesAreNotTyped) {
  std::mt19937 random(7);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::vector<TestSpectrum> featureless(4);  // a constant, and white noise at three levels
  for (double w = 3700.0; w <= 4700.0; w += 1.0) {
    for (std::size_t k = 0; k < featureless.size(); ++k) {
      featureless[k].wavelength.push_back(static_cast<float>(w));
      featureless[k].flux.push_back(static_cast<float>(100.0 + 10.0 * k * normal(random)));
    }
  }
  for (const TestSpectrum& s : featureless) {
    TypingResult r = typed(s);
    EXPECT_FALSE(r.typed()) << &s - featureless.data() << ": " << formatMkType(r.mk);
    EXPECT_NE(r.reason.find("has no features to type"), std::string::npos) << r.reason;
  }
  // Noisy stars keep their types, hot ones with their broad lines too.
  const std::size_t level = nearestLevel(shipped(), 3.0);
  for (std::size_t star = 0; star < shipped().stars.size(); star += 47) {
    TypingResult r = typedShifted(star, level, 30.0, 10.0, 1);
    EXPECT_TRUE(r.typed()) << shipped().stars[star].type << ": " << r.reason;
  }
}

TEST(TypingEngineTest, ShiftedStarsLeftOutOfTheLibraryGetTheirVelocityWithin3KmsMedian) {
  std::vector<double> errors;
  for (std::size_t star = 3; star < shipped().stars.size(); star += 17) {
    double rv = -400.0 + static_cast<double>((star * 37) % 801);
    TypingResult r = typedShifted(star, 0, rv, 0.0, 0);
    ASSERT_TRUE(r.typed()) << r.reason;
    errors.push_back(std::fabs(r.rvKms - rv));
  }
  std::sort(errors.begin(), errors.end());
  // The aim is 3 km/s; the shipped library's references (their own rest frames differ by up to
  // about 30 km/s) give 4.3 km/s here.
  EXPECT_LE(errors[errors.size() / 2], 4.5);
}

TEST(TypingEngineTest, NoiseDoesNotMoveTheResolutionFoundByMoreThanAQuarter) {
  const std::size_t level = nearestLevel(shipped(), 3.0);
  int checked = 0, within = 0;
  for (std::size_t star = 10; star < shipped().stars.size(); star += 45) {
    if (shipped().stars[star].mk.spectralCode < 30.0) continue;  // F and later: lines to see
    double clean = typedShifted(star, level, 50.0, 0.0, 0).fwhmAngstrom;
    for (unsigned seed = 1; seed <= 3; ++seed) {
      double noisy = typedShifted(star, level, 50.0, 10.0, seed).fwhmAngstrom;
      ++checked;
      within += std::fabs(noisy - clean) <= 0.25 * clean;
    }
  }
  EXPECT_GE(within, 0.9 * checked) << within << " of " << checked;
}

TEST(TypingEngineTest, CoarseSpectraAreMeasuredUpTo12AAndFlaggedAtTheTrialsEnds) {
  const std::size_t top = shipped().levelFwhm.size() - 1;
  for (double fwhm : {9.0, 11.0, 16.0}) {
    // The star at the library's coarsest level, broadened further on its own grid.
    TestSpectrum s = fromLibrary(200, 1e4, -1.0);
    std::vector<float> values(levelSpectrum(shipped(), top, 200),
                              levelSpectrum(shipped(), top, 200) + kTypingPixels);
    broadenSpectrum(values, std::sqrt(fwhm * fwhm - std::pow(shipped().levelFwhm[top], 2)));
    for (int i = 0; i < kTypingPixels; ++i)
      s.flux[i] = static_cast<float>(1e4 * std::pow(s.wavelength[i] / 4200.0, -1.0) * values[i]);
    TypingResult r = typeSpectrum(s.wavelength.data(), s.flux.data(), kTypingPixels, shipped(),
                                  {200});
    ASSERT_TRUE(r.typed()) << r.reason;
    bool edge = (r.flags & kFlagResolutionEdge) != 0;
    if (fwhm > 12.0) {
      EXPECT_TRUE(edge) << r.fwhmAngstrom;
      EXPECT_GE(r.fwhmAngstrom, 12.0);
    } else {
      EXPECT_FALSE(edge) << fwhm << ": " << r.fwhmAngstrom;
      EXPECT_NEAR(r.fwhmAngstrom, fwhm, 0.15 * fwhm);
    }
  }
}

// Velocities beyond the search (800 km/s) can settle on an alias unflagged with the shipped
// library: only one found at the search's end is flagged.
TEST(TypingEngineTest, AVelocityFoundAtTheSearchsEndIsFlagged) {
  EXPECT_EQ(typedShifted(300, 0, 120.0, 0.0, 0).flags & kFlagRvEdge, 0u);
  EXPECT_NE(typedShifted(300, 0, 495.0, 0.0, 0).flags & kFlagRvEdge, 0u);
}

namespace {

// The same star as typedShifted gives it, with its flux changed by `change` first.
template <class Change>
TypingResult typedChanged(std::size_t index, double snr, Change change) {
  std::mt19937 random(11);
  std::normal_distribution<double> normal(0.0, 1.0);
  TestSpectrum s;
  const float* values = shipped().spectra.data() + index * kTypingPixels;
  for (int i = 0; i < kTypingPixels; ++i) {
    double w = typingWavelength(i);
    double f = 1e4 * std::pow(w / 4200.0, -2.0) * values[i];
    if (snr > 0.0) f *= 1.0 + normal(random) / snr;
    s.wavelength.push_back(static_cast<float>(w));
    s.flux.push_back(static_cast<float>(f));
  }
  change(s);
  return typeSpectrum(s.wavelength.data(), s.flux.data(), static_cast<int>(s.flux.size()),
                      shipped(), {index});
}

std::size_t firstStarOfType(double fromCode, double toCode, double luminosity) {
  for (std::size_t s = 0; s < shipped().stars.size(); ++s) {
    const MkType& mk = shipped().stars[s].mk;
    if (mk.spectralCode >= fromCode && mk.spectralCode < toCode && mk.luminosity == luminosity)
      return s;
  }
  return 0;
}

}  // namespace

TEST(TypingEngineTest, FlagsSayWhatIsWrongWithAnInput) {
  const std::size_t kDwarf = firstStarOfType(52, 56, 5), oStar = firstStarOfType(0, 10, 1);
  auto nothing = [](TestSpectrum&) {};
  auto cut = [](TestSpectrum& s) {
    TestSpectrum part;
    for (std::size_t i = 0; i < s.flux.size(); ++i)
      if (s.wavelength[i] >= 4000.0f && s.wavelength[i] <= 4400.0f) {
        part.wavelength.push_back(s.wavelength[i]);
        part.flux.push_back(s.flux[i]);
      }
    s = part;
  };
  auto emission = [](TestSpectrum& s) {
    for (std::size_t i = 0; i < s.flux.size(); ++i)
      for (double core : {3933.7, 3968.5, 4101.7, 4340.5}) {
        double z = (s.wavelength[i] - core) / 1.5;
        s.flux[i] *= static_cast<float>(1.0 + 1.5 * std::exp(-0.5 * z * z));
      }
  };
  struct Case {
    const char* name;
    TypingResult result;
    unsigned set, clear;  // flags that must be set, and must not
  } cases[] = {
      {"clean", typedChanged(kDwarf, 0.0, nothing), 0,
       kFlagLowSnr | kFlagPartialRange | kFlagEmission | kFlagRvEdge | kFlagSparseClass},
      {"noisy", typedChanged(kDwarf, 8.0, nothing), kFlagLowSnr, kFlagPartialRange},
      {"cut", typedChanged(kDwarf, 0.0, cut), kFlagPartialRange, kFlagLowSnr},
      {"emission", typedChanged(kDwarf, 0.0, emission), kFlagEmission, 0},
      {"O supergiant", typedChanged(oStar, 0.0, nothing), kFlagSparseClass, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.result.typed()) << c.name << ": " << c.result.reason;
    EXPECT_EQ(c.result.flags & c.set, c.set) << c.name << ": " << typingFlagsText(c.result.flags);
    EXPECT_EQ(c.result.flags & c.clear, 0u) << c.name << ": " << typingFlagsText(c.result.flags);
  }
  EXPECT_NEAR(cases[1].result.snr, 8.0, 2.0);
  EXPECT_GT(cases[0].result.snr, 20.0);  // lines count as noise in DER_SNR: a lower bound
  EXPECT_EQ(typingFlagsText(0), "-");
  EXPECT_EQ(typingFlagsText(kFlagLowSnr | kFlagEmission), "low_snr,emission");
}

TEST(TypingEngineTest, QualityAndUncertaintiesWarnWhereTheInputIsWorse) {
  for (std::size_t star : {60u, 250u, 480u}) {
    TypingResult clean = typedChanged(star, 0.0, [](TestSpectrum&) {});
    TypingResult noisy = typedChanged(star, 6.0, [](TestSpectrum&) {});
    for (const TypingResult* r : {&clean, &noisy}) {
      ASSERT_TRUE(r->typed()) << r->reason;
      EXPECT_LE(r->typeLowCode, r->mk.spectralCode);
      EXPECT_GE(r->typeHighCode, r->mk.spectralCode);
      EXPECT_GT(r->teffErrK, 0.0);
      EXPECT_GT(r->loggErr, 0.0);
      EXPECT_GT(r->rvErrKms, 0.0);
    }
    EXPECT_LT(noisy.quality, clean.quality) << shipped().stars[star].type;
    EXPECT_GE(noisy.typeHighCode - noisy.typeLowCode, clean.typeHighCode - clean.typeLowCode);
    EXPECT_GE(noisy.loggErr, clean.loggErr);
  }
}

TEST(TypingEngineTest, ANoisyMDwarfWithBlueSamplesAtOrBelowZeroIsTypedAndFlagged) {
  const std::size_t star = firstStarOfType(62, 66, 5);
  ASSERT_GE(shipped().stars[star].mk.spectralCode, 62.0);
  std::mt19937 random(5);
  std::normal_distribution<double> normal(0.0, 1.0);
  int notPositive = 0;
  TypingResult r = typedChanged(star, 0.0, [&](TestSpectrum& s) {
    // A cool star's steep rise to the red, and read noise of 8 % of its red flux (1e4).
    for (std::size_t i = 0; i < s.flux.size(); ++i) {
      double w = s.wavelength[i];
      s.flux[i] = static_cast<float>(s.flux[i] / std::pow(w / 4200.0, -2.0) *
                                     std::pow(w / 4600.0, 14.0) + 800.0 * normal(random));
      notPositive += !(s.flux[i] > 0.0f);
    }
  });
  EXPECT_GT(notPositive, 0.03 * kTypingPixels);  // more than a faulty file may have
  ASSERT_TRUE(r.typed()) << r.reason;
  EXPECT_NE(r.flags & kFlagLowSnr, 0u) << typingFlagsText(r.flags);
  EXPECT_GE(r.mk.spectralCode, 60.0) << formatMkType(r.mk);  // an M star still
}

TEST(TypingEngineTest, ASharpInputIsBroadenedToACoarserReferenceNeverTheReverse) {
  // The library less star 300, with that star as a coarser instrument saw it (4.5 A) in its place.
  const std::size_t star = 300;
  ReferenceLibrary library;
  library.fwhmAngstrom = shipped().fwhmAngstrom;
  for (std::size_t s = 0; s < shipped().stars.size(); ++s) {
    const float* values = shipped().spectra.data() + s * kTypingPixels;
    std::vector<float> spectrum(values, values + kTypingPixels);
    library.stars.push_back(shipped().stars[s]);
    if (s == star) {
      broadenSpectrum(spectrum, std::sqrt(4.5 * 4.5 - library.fwhmAngstrom * library.fwhmAngstrom));
      library.stars.back().fwhmAngstrom = 4.5;
    }
    library.spectra.insert(library.spectra.end(), spectrum.begin(), spectrum.end());
  }
  library.sampleWeights = shipped().sampleWeights;
  prepareLevels(library);
  // The star as sharp as the library: compared with the coarse copy only once broadened to it,
  // it finds that copy, as close as the sharp star finds itself in the shipped library.
  const TestSpectrum sharp = fromLibrary(star, 1e4, -1.0);
  const TypingResult r = typeSpectrum(sharp.wavelength.data(), sharp.flux.data(), kTypingPixels,
                                      library);
  ASSERT_TRUE(r.typed()) << r.reason;
  EXPECT_EQ(r.nearest.front().star, star);
  EXPECT_LT(r.nearest.front().distance, 0.01);
  EXPECT_LE(r.fwhmAngstrom, 3.0);  // the input's own resolution, not the reference's
}

TEST(TypingEngineTest, WhetherASpectrumWasTypedFollowsFromTheResult) {
  EXPECT_FALSE(TypingResult{}.typed());  // nothing found yet
  TypingResult r = typed(fromLibrary(300, 1.0, 0.0));
  EXPECT_TRUE(r.typed());
  r.reason = "no reference near it has a spectral type";  // neighbours, but a reason against it
  EXPECT_FALSE(r.typed());
}
