// A spectrum handed over as arrays: where the wavelengths of the points kept first fall.
#include "classify/array_program.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(ArrayProgram, FirstFallAmongThePointsKept) {
  struct Case {
    std::vector<float> wavelength;
    std::vector<float> flux;
    long long at;
    long long before;
  };
  const std::vector<Case> cases = {
      {{4000, 4001, 4002}, {1, 1, 1}, -1, -1},         // rising
      {{4000, 4000, 4001}, {1, 1, 1}, -1, -1},         // a repeated wavelength does not fall
      {{4000, 4002, 4001, 4003}, {1, 1, 1, 1}, 2, 1},  // one pair swapped
      {{4000, kNaN, 3990, 4001}, {1, 1, 1, 1}, 2, 0},  // a fall past a point left out
      {{4000, 4005, 4001}, {1, kNaN, 1}, -1, -1},      // the point above is left out (flux NaN)
      {{4003, 4002}, {1, 1}, 1, 0},                    // falling throughout
      {{}, {}, -1, -1},
  };
  for (const Case& c : cases) {
    const OrderBreak found =
        firstOrderBreak(c.wavelength.data(), c.flux.data(), c.wavelength.size());
    EXPECT_EQ(found.at, c.at) << c.wavelength.size();
    EXPECT_EQ(found.before, c.before) << c.wavelength.size();
  }
}

}  // namespace
