#include "typing/reference_sums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "tests/typing/typing_fixture.h"
#include "typing/log_grid.h"
#include "typing/reference_library.h"
#include "typing/typing_engine.h"

namespace {

// The sums as a plain loop in double, one reference at a time, with the size of their terms.
struct PlainSums {
  CrossSums sums{0.0, 0.0, 0.0};
  CrossSums size{0.0, 0.0, 0.0};  // sums of the terms' absolute values
};

PlainSums plainSums(const float* reference, const float* spectrum, const float* weight) {
  PlainSums p;
  for (int i = 0; i < kTypingPixels; ++i) {
    double r = static_cast<double>(reference[i]) - 1.0;
    double s = static_cast<double>(spectrum[i]) - 1.0;
    double w = weight[i];
    p.sums.wr += w * r;
    p.sums.wrr += w * r * r;
    p.sums.wrs += w * r * s;
    p.size.wr += std::fabs(w * r);
    p.size.wrr += std::fabs(w * r * r);
    p.size.wrs += std::fabs(w * r * s);
  }
  return p;
}

}  // namespace

// The sums agree with the plain double loop to 1e-13 of the size of their terms, on real stars
// at every level, under the weights of a spectrum valid everywhere and of one that leaves samples
// out, over candidate lists that fill no whole block and hold a star twice.
TEST(ReferenceSumsTest, AgreeWithThePlainDoubleSums) {
  const ReferenceLibrary& library = shipped();
  const std::vector<std::size_t> candidates = {3, 650, 17, 17, 402, 99, 251};
  std::vector<float> everywhere(featureWeights());
  for (int i = 0; i < kTypingPixels; ++i) everywhere[i] *= library.sampleWeights[i];
  // Covered from 3850 A only, with one bad sample and a noisy stretch, as archive spectra come.
  std::vector<float> partial = everywhere;
  for (int i = 0; i < 110; ++i) partial[i] = 0.0f;
  partial[900] = 0.0f;
  for (int i = 1200; i < 1300; ++i) partial[i] *= 0.3f;
  for (std::size_t spectrumStar : {20u, 333u, 610u}) {
    for (const std::vector<float>* weight : {&everywhere, &partial}) {
      for (std::size_t level = 0; level < library.levels.size(); ++level) {
        const float* spectrum = levelSpectrum(library, level, spectrumStar);
        std::vector<const float*> references;
        for (std::size_t c : candidates) references.push_back(levelSpectrum(library, level, c));
        std::vector<CrossSums> fast = crossSums(references, spectrum, weight->data());
        ASSERT_EQ(fast.size(), candidates.size());
        for (std::size_t k = 0; k < candidates.size(); ++k) {
          PlainSums plain = plainSums(references[k], spectrum, weight->data());
          SCOPED_TRACE(testing::Message() << "star " << spectrumStar << " level " << level
                                          << " candidate " << candidates[k]
                                          << (weight == &partial ? " partial" : ""));
          EXPECT_NEAR(fast[k].wr, plain.sums.wr, 1e-13 * plain.size.wr);
          EXPECT_NEAR(fast[k].wrr, plain.sums.wrr, 1e-13 * plain.size.wrr);
          EXPECT_NEAR(fast[k].wrs, plain.sums.wrs, 1e-13 * plain.size.wrs);
        }
        // A star listed twice, in two blocks, gets the very same sums, and so does one alone.
        EXPECT_EQ(fast[2].wrs, fast[3].wrs);
        EXPECT_EQ(fast[2].wrr, fast[3].wrr);
        EXPECT_EQ(crossSums({references[2]}, spectrum, weight->data()).front().wrs, fast[2].wrs);
      }
    }
  }
}

// A star that stands in the library twice ties with its copy exactly, wherever the two fall in
// the blocks the sums are made in: the copy with the lower index comes first, as the ranking has
// always broken ties.
TEST(ReferenceSumsTest, AStarAndItsCopyTieExactlyAmongTheNearest) {
  const ReferenceLibrary& full = shipped();
  ReferenceLibrary library;
  library.fwhmAngstrom = full.fwhmAngstrom;
  const std::size_t kStars = 41, kCopied = 5;
  for (std::size_t s = 0; s < kStars; ++s) {
    const std::size_t from = s + 1 < kStars ? s * 17 : kCopied * 17;
    library.stars.push_back(full.stars[from]);
    library.spectra.insert(library.spectra.end(), full.spectra.begin() + from * kTypingPixels,
                           full.spectra.begin() + (from + 1) * kTypingPixels);
  }
  prepareLevels(library);
  learnSampleWeights(library);
  std::vector<float> wavelength, flux;
  for (int i = 0; i < kTypingPixels; ++i) {
    wavelength.push_back(static_cast<float>(typingWavelength(i)));
    flux.push_back(library.spectra[kCopied * kTypingPixels + i] *
                   static_cast<float>(std::pow(typingWavelength(i) / 4200.0, -2.0)));
  }
  TypingResult r =
      typeSpectrum(wavelength.data(), flux.data(), static_cast<int>(flux.size()), library);
  ASSERT_TRUE(r.typed()) << r.reason;
  ASSERT_GE(r.nearest.size(), 2u);
  EXPECT_EQ(r.nearest[0].star, kCopied);
  EXPECT_EQ(r.nearest[1].star, kStars - 1);
  EXPECT_EQ(r.nearest[0].distance, r.nearest[1].distance);
}
