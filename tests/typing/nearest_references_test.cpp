#include "typing/nearest_references.h"

#include <gtest/gtest.h>

#include <numeric>

#include "tests/typing/typing_fixture.h"
#include "typing/reference_library.h"
#include "typing/typing_engine.h"

// The nearest search that stops summing references early gives what ranking every reference
// gives, star for star and bit for bit: for both overlays and every count the engine asks, for
// a spectrum among the references (distance 0, a tie with its copy), one unlike any of them,
// one whose weights leave the blue quarter of the grid out (no bound there), and a flat one.
TEST(NearestReferencesTest, GivesTheNearestOfEveryReferenceRanked) {
  const ReferenceLibrary& library = shipped();
  const std::size_t level = nearestLevel(library, 4.5);
  std::vector<std::size_t> stars(library.stars.size());
  std::iota(stars.begin(), stars.end(), std::size_t{0});
  stars.push_back(333);  // a star listed twice ties with itself
  std::vector<const float*> references;
  for (std::size_t s : stars) references.push_back(levelSpectrum(library, level, s));

  std::vector<float> everywhere(featureWeights());
  for (int i = 0; i < kTypingPixels; ++i) everywhere[i] *= library.sampleWeights[i];
  std::vector<float> redOnly = everywhere;
  for (int i = 0; i < kTypingPixels / 4; ++i) redOnly[i] = 0.0f;

  const float* star = levelSpectrum(library, level, 333);
  std::vector<float> itself(star, star + kTypingPixels), unlike(kTypingPixels),
      flat(kTypingPixels, 1.0f);
  for (int i = 0; i < kTypingPixels; ++i)
    unlike[i] = 1.0f - 0.3f * static_cast<float>(std::sin(i * 0.05));

  for (const std::vector<float>* spectrum : {&itself, &unlike, &flat}) {
    for (const std::vector<float>* weight : {&everywhere, &redOnly}) {
      const InputSums sums = inputSums(*spectrum, *weight);
      for (Overlay overlay : {Overlay::fitted, Overlay::asItIs}) {
        const std::vector<TypingNeighbour> all =
            referenceDistances(sums, stars, references, overlay);
        for (std::size_t count : {1u, 5u, 20u, 100u}) {
          SCOPED_TRACE(testing::Message()
                       << "spectrum "
                       << (spectrum == &itself   ? "itself"
                           : spectrum == &unlike ? "unlike"
                                                 : "flat")
                       << (weight == &redOnly ? ", red only" : "") << ", count " << count
                       << (overlay == Overlay::fitted ? ", fitted" : ", as it is"));
          const std::vector<TypingNeighbour> expected = closest(all, count);
          const std::vector<TypingNeighbour> found =
              nearestReferences(sums, stars, references, overlay, count);
          ASSERT_EQ(found.size(), expected.size());
          for (std::size_t k = 0; k < found.size(); ++k) {
            EXPECT_EQ(found[k].star, expected[k].star) << "rank " << k;
            EXPECT_EQ(found[k].distance, expected[k].distance) << "rank " << k;
          }
        }
      }
    }
  }
}
