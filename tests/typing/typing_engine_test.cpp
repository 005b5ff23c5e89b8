/*
 * Sends stars of the shipped library through the whole engine and compares the results with what
 * the library says of them. fromLibrary turns a library entry back into a raw-looking spectrum,
 * typed runs it against that same library, and the tests vary scale, coverage and validity. The
 * library is loaded once, on first use, and then shared.
 */
#include "typing/typing_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/typing/typing_fixture.h"
#include "typing/log_grid.h"

namespace {

const ReferenceLibrary& shipped() {
  static const ReferenceLibrary library = [] {
    ReferenceLibrary l;
    std::string error;
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a function
    // that returns one. After a failure the tests go on with whatever was read.
    EXPECT_TRUE(readReferenceLibrary(shippedLibraryPath(), l, error)) << error;
    return l;
  }();
  return library;
}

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
    // 2e-14 is far above the smallest normal float, about 1.2e-38, so the scaling costs no
    // precision and the result must depend on the shape alone.
    TypingResult tiny = typed(fromLibrary(star, 2e-14, -2.0));
    ASSERT_TRUE(raw.typed) << raw.reason;
    EXPECT_EQ(raw.type, peak.type);
    EXPECT_EQ(raw.type, tiny.type);
    EXPECT_EQ(raw.nearest.front().star, peak.nearest.front().star);
    EXPECT_EQ(raw.nearest.front().star, star);  // a library star finds itself
    EXPECT_NEAR(raw.teffK, peak.teffK, 1e-6);
  }
}

TEST(TypingEngineTest, ALibraryStarIsTypedAsItsPublishedType) {
  TypingResult r = typed(fromLibrary(300, 1.0, 0.0));
  ASSERT_TRUE(r.typed);
  const ReferenceStar& star = shipped().stars[300];
  // The code counts ten per class, so 2.0 allows two subclasses, as from G8 (48) to K0 (50).
  EXPECT_LE(std::fabs(r.mk.spectralCode - star.mk.spectralCode), 2.0) << star.type << " " << r.type;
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
  // Only the wavelengths change places, not the fluxes: two neighbours out of order are enough for
  // a refusal.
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
    EXPECT_FALSE(r.typed) << c.name;
    // The expected reason is searched for inside the message, which may go on, as with the place
    // of a negative flux.
    EXPECT_NE(r.reason.find(c.reason), std::string::npos) << c.name << ": " << r.reason;
  }
}

TEST(TypingEngineTest, APartialOverlapIsTypedOnWhatItHas) {
  TestSpectrum full = fromLibrary(500, 1.0, 0.0), half;
  // Dropping everything up to 4150 A leaves about 460 of the 810 A between 3800 and 4610.
  for (std::size_t i = 0; i < full.flux.size(); ++i)
    if (full.wavelength[i] > 4150.0f) {
      half.wavelength.push_back(full.wavelength[i]);
      half.flux.push_back(full.flux[i]);
    }
  TypingResult r = typed(half);
  ASSERT_TRUE(r.typed) << r.reason;
  EXPECT_LE(std::fabs(r.mk.spectralCode - shipped().stars[500].mk.spectralCode), 2.0);
}
