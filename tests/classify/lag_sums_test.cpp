#include "classify/lag_sums.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

// The lag sums as plain loops, lag by lag, k ascending: what the vectorised sums must equal.
LagSums plainLagSums(const float* program, const float* standard, int n) {
  LagSums sums{};
  for (int k = 0; k < n; ++k) {
    for (int lag = -kMaxLag; lag <= kMaxLag; ++lag) {
      if (k + lag < 0) continue;
      const volatile float difference = program[k] - standard[k + lag];
      const volatile float square = difference * difference;
      sums.search[lag + kMaxLag] += square;
      if (k >= kSkippedDifferenceSamples) sums.difference[lag + kMaxLag] += square;
    }
  }
  return sums;
}

// Every sum of both kinds equal to the bit; returns how many of the expected sums are inf.
int expectSameBits(const LagSums& sums, const LagSums& expected, int n) {
  int infinite = 0;
  for (int i = 0; i < kLagCount; ++i) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(sums.search[i]),
              std::bit_cast<std::uint32_t>(expected.search[i]))
        << "search, n " << n << " lag " << i - kMaxLag;
    if (sums.hasDifference) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(sums.difference[i]),
                std::bit_cast<std::uint32_t>(expected.difference[i]))
          << "difference, n " << n << " lag " << i - kMaxLag;
    }
    infinite += std::isinf(expected.search[i]) ? 1 : 0;
  }
  return infinite;
}

// The vector widths this processor can run: the widest first, as accumulateLagSums picks.
std::vector<int> widthsHere() {
  std::vector<int> widths;
  if (__builtin_cpu_supports("avx512f")) widths.push_back(16);
  if (__builtin_cpu_supports("avx")) widths.push_back(8);
  widths.push_back(4);
  return widths;
}

TEST(LagSums, EqualThePlainLoopToTheBitOnRandomData) {
  std::mt19937 random(12);
  std::uniform_real_distribution<float> flux(-3.0f, 3.0f);
  std::uniform_real_distribution<float> scale(-20.0f, 20.0f);
  for (const int n : {0, 1, 2, 19, 20, 21, 40, 41, 57, 1600, 1621}) {
    for (int round = 0; round < 5; ++round) {
      // Magnitudes spread over many binades, so that any change in rounding or order shows.
      std::vector<float> program(n), standard(n + kMaxLag);
      for (float& value : program) value = flux(random) * std::exp2(scale(random));
      for (float& value : standard) value = flux(random) * std::exp2(scale(random));
      const LagSums expected = plainLagSums(program.data(), standard.data(), n);
      LagSums sums;
      accumulateLagSums(program.data(), standard.data(), n, sums);
      expectSameBits(sums, expected, n);
      for (const int width : widthsHere()) {
        SCOPED_TRACE(width);
        accumulateLagSumsInLanes(width, program.data(), standard.data(), n, sums);
        expectSameBits(sums, expected, n);
      }
    }
  }
}

// Squares and sums beyond the largest float: inf (and inf - inf, NaN) must come out of the vector
// lanes exactly as from the plain loop, at both ends of n.
TEST(LagSums, EqualThePlainLoopWhenSumsOverflow) {
  std::mt19937 random(29);
  std::uniform_real_distribution<float> flux(-3.0f, 3.0f);
  std::uniform_real_distribution<float> scale(40.0f, 70.0f);
  int overflowed = 0;
  for (const int n : {1, 2, 20, 21, 1620, 1621}) {
    std::vector<float> program(n), standard(n + kMaxLag);
    for (float& value : program) value = flux(random) * std::exp2(scale(random));
    for (float& value : standard) value = flux(random) * std::exp2(scale(random));
    standard[n / 2] = std::numeric_limits<float>::infinity();
    const LagSums expected = plainLagSums(program.data(), standard.data(), n);
    for (const int width : widthsHere()) {
      SCOPED_TRACE(width);
      LagSums sums;
      accumulateLagSumsInLanes(width, program.data(), standard.data(), n, sums);
      overflowed += expectSameBits(sums, expected, n);
    }
  }
  EXPECT_GT(overflowed, 100);  // the case is there
}

TEST(LagSums, KeepNaNsWhereThePlainLoopHasThem) {
  // The sign a NaN sum carries is the compiler's choice (it may swap the operands of an add),
  // in the plain loop too; where the sums are NaN and where they are not is fixed.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const int n : {5, 20, 21, 64}) {
    std::vector<float> program(n, 0.5f), standard(n + kMaxLag, 0.25f);
    program[n / 2] = -nan;
    standard[n - 1] = nan;
    const LagSums expected = plainLagSums(program.data(), standard.data(), n);
    for (const int width : widthsHere()) {
      SCOPED_TRACE(width);
      LagSums sums;
      accumulateLagSumsInLanes(width, program.data(), standard.data(), n, sums);
      for (int i = 0; i < kLagCount; ++i) {
        EXPECT_EQ(std::isnan(sums.search[i]), std::isnan(expected.search[i])) << n << " " << i;
        if (!std::isnan(expected.search[i])) {
          EXPECT_EQ(sums.search[i], expected.search[i]);
        }
        if (sums.hasDifference) {
          EXPECT_EQ(std::isnan(sums.difference[i]), std::isnan(expected.difference[i]));
        }
      }
    }
  }
}

TEST(LagSums, ReadNoStandardSampleBeyondTheLastLag) {
  // Exactly n + 20 standard samples: the sanitizer build catches any read past them.
  const int n = 33;
  std::vector<float> program(n, 1.0f), standard(n + kMaxLag, 0.5f);
  for (const int width : widthsHere()) {
    SCOPED_TRACE(width);
    LagSums sums;
    accumulateLagSumsInLanes(width, program.data(), standard.data(), n, sums);
    EXPECT_EQ(sums.search[0], 13 * 0.25f);             // lag -20: k = 20 .. 32
    EXPECT_EQ(sums.search[kLagCount - 1], n * 0.25f);  // lag +20: every k
    EXPECT_EQ(sums.hasDifference, width == 16);
    if (sums.hasDifference) {
      EXPECT_EQ(sums.difference[0], 13 * 0.25f);  // k = 20 .. 32 for every lag
      EXPECT_EQ(sums.difference[kLagCount - 1], 13 * 0.25f);
    }
  }
}

}  // namespace
