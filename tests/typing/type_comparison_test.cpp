// What the Type view and the pictures show of a typing: the program prepared as the engine
// compared it, the references laid over it as the engine lays them, the bracketing types, the MK
// criteria on known lines, and the fixed-width text of the result.
#include "typing/type_comparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "tests/typing/typing_fixture.h"
#include "typing/log_grid.h"
#include "typing/mk_criteria.h"
#include "typecmd/type_picture.h"

namespace {

// Star `index` of the library, raw: times a falling continuum and a flux-calibrated scale, seen
// at a lower resolution than the library's so the comparison is made at a broadened level.
TestSpectrum rawStar(std::size_t index, double fwhmAngstrom) {
  std::vector<float> values(shipped().spectra.begin() + index * kTypingPixels,
                            shipped().spectra.begin() + (index + 1) * kTypingPixels);
  broadenSpectrum(values, fwhmAngstrom);
  TestSpectrum s;
  for (int i = 0; i < kTypingPixels; ++i) {
    const double w = typingWavelength(i);
    s.wavelength.push_back(static_cast<float>(w));
    s.flux.push_back(static_cast<float>(3e-14 * std::pow(w / 4200.0, -2.5) * values[i]));
  }
  return s;
}

struct Typed {
  TypingResult result;
  TypeComparison comparison;
};

Typed typedAndCompared(const TestSpectrum& s) {
  Typed t;
  const int n = static_cast<int>(s.flux.size());
  t.result = typeSpectrum(s.wavelength.data(), s.flux.data(), n, shipped());
  EXPECT_TRUE(t.result.typed()) << t.result.reason;
  t.comparison = compareWithReferences(t.result, shipped());
  return t;
}

// The view compares what the engine compared: the nearest at the engine's own distance, at the
// resolution it chose; the bracketing references of an earlier and a later type; every
// reference laid over the program so that their difference is small.
TEST(TypeComparison, ShowsWhatTheEngineCompared) {
  for (const std::size_t star : {120u, 300u, 520u}) {
    for (const double blur : {0.0, 3.5}) {
      SCOPED_TRACE(testing::Message() << "star " << star << " blurred " << blur);
      const Typed t = typedAndCompared(rawStar(star, blur));
      ASSERT_GE(t.comparison.references.size(), 3u);
      const ComparedReference& nearest = t.comparison.references.front();
      EXPECT_EQ(nearest.role, ReferenceRole::nearest);
      EXPECT_EQ(nearest.star, t.result.nearest.front().star);
      EXPECT_NEAR(nearest.distance, t.result.nearest.front().distance,
                  1e-5 + 1e-3 * t.result.nearest.front().distance);
      EXPECT_EQ(shipped().levelFwhm[t.comparison.level] > shipped().fwhmAngstrom,
                t.result.fwhmAngstrom > shipped().fwhmAngstrom);
      for (const ComparedReference& r : t.comparison.references) {
        const double code = shipped().stars[r.star].mk.spectralCode;
        if (r.role == ReferenceRole::earlier) {
          EXPECT_LE(code, t.result.mk.spectralCode - 1);
        }
        if (r.role == ReferenceRole::later) {
          EXPECT_GE(code, t.result.mk.spectralCode + 1);
        }
        EXPECT_LT(r.distance, 0.1) << shipped().stars[r.star].file;
      }
      const std::vector<float> d = comparisonDifference(t.comparison, nearest);
      double rms = 0.0;
      for (float v : d) rms += v * v;
      EXPECT_LT(std::sqrt(rms / d.size()), 0.05);
    }
  }
}

// Lines of known depth on a flat continuum, flat-bottomed and a little wider than their windows:
// each ratio is the ratio of the two depths.
TEST(MkCriteria, RatiosOfKnownLineDepths) {
  std::vector<float> flat(kTypingPixels, 1.0f);
  const auto withLines = [&](double numeratorDepth, double denominatorDepth, const MkCriterion& c) {
    std::vector<float> s = flat;
    for (int i = 0; i < kTypingPixels; ++i) {
      const double w = typingWavelength(i);
      for (const auto& [window, depth] :
           {std::pair{c.numerator, numeratorDepth}, std::pair{c.denominator, denominatorDepth}}) {
        if (std::fabs(w - window.centreAngstrom) <= window.halfWidthAngstrom + 1.0)
          s[i] = static_cast<float>(1.0 - depth);
      }
    }
    return s;
  };
  for (int k = 0; k < kMkCriterionCount; ++k) {
    const MkCriterion& c = mkCriteria()[k];
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(measureMkCriteria(withLines(0.3, 0.6, c), {})[k], 0.5, 1e-4);
    EXPECT_NEAR(measureMkCriteria(withLines(0.45, 0.15, c), {})[k], 3.0, 1e-3);
  }
  const MkCriteriaValues none = measureMkCriteria(flat, {});
  for (double v : none) EXPECT_TRUE(std::isnan(v)) << "no denominator line";
  std::vector<char> nothingValid(kTypingPixels, 0);
  for (double v : measureMkCriteria(withLines(0.3, 0.6, mkCriteria()[3]), nothingValid))
    EXPECT_TRUE(std::isnan(v));
}

// Along the library's dwarfs the classical trends hold: Ca II K over H epsilon and the G band
// over H gamma grow from the A stars to the G stars, He I 4471 over Mg II 4481 falls from the B
// stars to the A stars.
TEST(MkCriteria, ClassicalTrendsAlongTheLibrary) {
  const auto mean = [](int criterion, double fromCode, double toCode) {
    double sum = 0.0;
    int n = 0;
    for (std::size_t s = 0; s < shipped().stars.size(); ++s) {
      const MkType& mk = shipped().stars[s].mk;
      if (!(mk.spectralCode >= fromCode && mk.spectralCode < toCode) || mk.luminosity < 4) continue;
      std::vector<float> v(shipped().spectra.begin() + s * kTypingPixels,
                           shipped().spectra.begin() + (s + 1) * kTypingPixels);
      const double r = measureMkCriteria(v, {})[criterion];
      if (!std::isfinite(r)) continue;
      sum += r;
      ++n;
    }
    EXPECT_GT(n, 3) << fromCode;
    return sum / std::max(n, 1);
  };
  const double a = 20, f = 30, g = 40, b = 10;
  EXPECT_LT(mean(0, a, a + 5), mean(0, g, g + 5)) << "Ca II K / H epsilon";
  EXPECT_LT(mean(4, a, a + 5), mean(4, g, g + 5)) << "G band / H gamma";
  EXPECT_LT(mean(3, f, f + 5), mean(3, g + 5, g + 10)) << "Ca I 4226 / H gamma";
  EXPECT_GT(mean(1, b, b + 5), mean(1, a, a + 5)) << "He I 4471 / Mg II 4481";
}

// The result box lines up in columns whatever the lengths of the names, and writes angstrom as
// such.
TEST(TypeResultText, ColumnsLineUp) {
  const Typed t = typedAndCompared(rawStar(300, 0.0));
  const std::string text = typeResultText(t.result, shipped());
  EXPECT_NE(text.find("Resolution       "), std::string::npos);
  EXPECT_NE(text.find(" \u00c5 FWHM"), std::string::npos);
  std::istringstream lines(text);
  std::string line;
  std::vector<std::size_t> valueColumns, distanceColumns;
  bool inNearest = false;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    if (line.rfind("Nearest references", 0) == 0) {
      inNearest = true;
      distanceColumns.push_back(line.find("distance"));
      continue;
    }
    if (!inNearest) {
      valueColumns.push_back(line.find_first_not_of(' ', line.find("  ")));
    } else {
      distanceColumns.push_back(line.find_last_of(' ') + 1);
    }
  }
  ASSERT_EQ(valueColumns.size(), typeResultFields(t.result).size());
  for (std::size_t c : valueColumns) EXPECT_EQ(c, valueColumns.front()) << text;
  ASSERT_EQ(distanceColumns.size(), 1 + t.result.nearest.size());
  for (std::size_t c : distanceColumns) EXPECT_EQ(c, distanceColumns.front()) << text;

  const std::string table = mkCriteriaTable(t.comparison, shipped());
  EXPECT_EQ(table.rfind("MK criteria", 0), 0u);
  EXPECT_NE(table.find("program"), std::string::npos);
  EXPECT_NE(table.find("nearest"), std::string::npos);
}

}  // namespace
