// Line measurement on Gaussian lines with known answers, and on a real line against a plain sum.
#include "processing/line_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kRoot2Pi = 2.5066282746310002;       // sqrt(2 pi)
constexpr double kFwhmPerSigma = 2.3548200450309493;  // 2 sqrt(2 ln 2)

// A Gaussian line of `sigma` angstrom at 4340 A on the continuum c0 + slope (lambda - 4340):
// the flux is the continuum times (1 + relativeAmplitude g) plus absoluteAmplitude g, g the unit
// Gaussian, sampled every 0.5 A from 4250 to 4430.
std::vector<SpectrumPoint> gaussianLine(double sigma, double c0, double slope,
                                        double relativeAmplitude, double absoluteAmplitude) {
  std::vector<SpectrumPoint> points;
  for (double w = 4250.0; w <= 4430.0; w += 0.5) {
    const double g = std::exp(-0.5 * std::pow((w - 4340.0) / sigma, 2));
    const double continuum = c0 + slope * (w - 4340.0);
    points.push_back(
        {static_cast<float>(w),
         static_cast<float>(continuum * (1 + relativeAmplitude * g) + absoluteAmplitude * g)});
  }
  return points;
}

struct GaussianCase {
  const char* name;
  std::vector<SpectrumPoint> points;
  double first, second;  // the marks, angstrom
  double centre, ew, fwhm, flux, continuum;
  double tolerance;  // on every figure, in its own unit
};

TEST(LineMeasure, GaussianLinesGiveTheirKnownFigures) {
  const double sigma = 3.0;
  const GaussianCase cases[] = {
      // EW = depth sigma sqrt(2 pi) on a flat continuum of 1; the flux is minus that.
      {"absorption on a flat continuum", gaussianLine(sigma, 1.0, 0.0, -0.5, 0.0), 4300, 4380,
       4340.0, 0.5 * sigma * kRoot2Pi, kFwhmPerSigma * sigma, -0.5 * sigma * kRoot2Pi, 1.0, 0.01},
      {"the marks in the other order", gaussianLine(sigma, 1.0, 0.0, -0.5, 0.0), 4380, 4300, 4340.0,
       0.5 * sigma * kRoot2Pi, kFwhmPerSigma * sigma, -0.5 * sigma * kRoot2Pi, 1.0, 0.01},
      // Marks between samples: the continuum comes from the flux interpolated there.
      {"marks between samples", gaussianLine(sigma, 1.0, 0.0, -0.5, 0.0), 4300.3, 4379.8, 4340.0,
       0.5 * sigma * kRoot2Pi, kFwhmPerSigma * sigma, -0.5 * sigma * kRoot2Pi, 1.0, 0.01},
      // An emission line of height 2 on a continuum of 1: the equivalent width is negative.
      {"emission", gaussianLine(2.0, 1.0, 0.0, 0.0, 2.0), 4310, 4370, 4340.0, -2 * 2.0 * kRoot2Pi,
       kFwhmPerSigma * 2.0, 2 * 2.0 * kRoot2Pi, 1.0, 0.01},
      // A line that takes 30 % of a sloping continuum: the same EW at any slope; the flux is
      // that of the continuum at the centre; the centroid moves by slope sigma^2 / c0.
      {"absorption on a sloping continuum", gaussianLine(sigma, 2.0, 0.01, -0.3, 0.0), 4300, 4380,
       4340.0 + 0.01 * sigma * sigma / 2.0, 0.3 * sigma * kRoot2Pi, kFwhmPerSigma * sigma,
       -0.3 * 2.0 * sigma * kRoot2Pi, 2.0 + 0.01 * 0.01 * sigma * sigma / 2.0, 0.03},
  };
  for (const GaussianCase& c : cases) {
    std::string why;
    const auto m = measureLine(c.points, c.first, c.second, &why);
    ASSERT_TRUE(m.has_value()) << c.name << ": " << why;
    EXPECT_NEAR(m->startAngstrom, std::min(c.first, c.second), 1e-9) << c.name;
    EXPECT_NEAR(m->endAngstrom, std::max(c.first, c.second), 1e-9) << c.name;
    EXPECT_NEAR(m->centreAngstrom, c.centre, c.tolerance) << c.name;
    EXPECT_NEAR(m->equivalentWidthAngstrom, c.ew, c.tolerance) << c.name;
    EXPECT_NEAR(m->fwhmAngstrom, c.fwhm, c.tolerance) << c.name;
    EXPECT_NEAR(m->lineFlux, c.flux, c.tolerance) << c.name;
    EXPECT_NEAR(m->continuumAtCentre, c.continuum, c.tolerance) << c.name;
  }
}

TEST(LineMeasure, RefusesWhatHasNoLineToMeasure) {
  const std::vector<SpectrumPoint> line = gaussianLine(3.0, 1.0, 0.0, -0.5, 0.0);
  std::vector<SpectrumPoint> withNan = line;
  withNan[180].flux = std::nanf("");
  const std::vector<SpectrumPoint> flat = gaussianLine(3.0, 1.0, 0.0, 0.0, 0.0);
  const std::vector<SpectrumPoint> belowZero = gaussianLine(3.0, -1.0, 0.0, 0.0, 0.5);
  std::vector<SpectrumPoint> descending = line;
  std::swap(descending[170], descending[171]);
  struct Case {
    const char* name;
    const std::vector<SpectrumPoint>* points;
    double first, second;
    const char* reasonStart;
  } const cases[] = {
      {"a mark left of the spectrum", &line, 4200, 4340, "Both marks must lie on the spectrum"},
      {"a mark right of the spectrum", &line, 4340, 4431, "Both marks must lie on the spectrum"},
      {"a mark that is not a number", &line, std::nan(""), 4340,
       "Both marks must lie on the spectrum"},
      {"marks two samples apart", &line, 4340, 4341, "The marks are too close"},
      {"one mark twice", &line, 4340, 4340, "The marks are too close"},
      {"a flux that is not a number", &withNan, 4300, 4380, "The spectrum holds a flux"},
      {"wavelengths that descend", &descending, 4300, 4380, "The spectrum's wavelengths do not"},
      {"a continuum below zero", &belowZero, 4300, 4380, "The continuum is not above zero"},
      {"no line at all", &flat, 4300, 4380, "The spectrum follows the continuum"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(measureLine(*c.points, c.first, c.second, &why).has_value()) << c.name;
    EXPECT_EQ(why.rfind(c.reasonStart, 0), 0u) << c.name << ": " << why;
  }
  EXPECT_FALSE(measureLine({}, 4300, 4380).has_value());
}

// H gamma of the demo's A0 V star, against a plain sum over its 1 A samples: with both marks on
// samples, where the integrand is zero, the trapezoid rule is that sum exactly.
TEST(LineMeasure, RealHGammaMatchesAPlainSum) {
  std::ifstream file(std::filesystem::path(KORVA_SOURCE_DIR) / "data" / "demo" / "a0v_demo.txt");
  ASSERT_TRUE(file);
  std::vector<SpectrumPoint> points;
  for (float w = 0, f = 0; file >> w >> f;) points.push_back({w, f});
  const double start = 4290.0;
  const double end = 4390.0;
  double startFlux = 0, endFlux = 0;
  for (const SpectrumPoint& p : points) {
    if (p.wavelength == start) startFlux = p.flux;
    if (p.wavelength == end) endFlux = p.flux;
  }
  ASSERT_GT(startFlux, 0.0);
  ASSERT_GT(endFlux, 0.0);
  double ew = 0, flux = 0;
  for (const SpectrumPoint& p : points) {
    if (p.wavelength <= start || p.wavelength >= end) continue;
    const double c = startFlux + (endFlux - startFlux) * (p.wavelength - start) / (end - start);
    ew += 1.0 - p.flux / c;
    flux += p.flux - c;
  }
  const auto m = measureLine(points, start, end);
  ASSERT_TRUE(m.has_value());
  EXPECT_NEAR(m->equivalentWidthAngstrom, ew, 1e-6);
  EXPECT_NEAR(m->lineFlux, flux, 1e-6);
  EXPECT_GT(m->equivalentWidthAngstrom, 5.0);  // an A0 V Balmer line is strong
  EXPECT_NEAR(m->centreAngstrom, 4340.5, 3.0);
  EXPECT_GT(m->fwhmAngstrom, 5.0);
  EXPECT_LT(m->fwhmAngstrom, 60.0);
}

// Whatever the samples (out of order, repeated, infinite, huge, tiny), a measurement is refused or
// gives finite figures with its centre between the marks; never a read outside the samples.
TEST(LineMeasure, WildSamplesAreMeasuredOrRefusedNeverMisread) {
  std::mt19937 random(20270103);  // fixed: the same cases on every run
  const float wild[] = {0.0f,
                        -1.0f,
                        1e-30f,
                        1e30f,
                        std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::quiet_NaN()};
  int measured = 0;
  for (int round = 0; round < 500; ++round) {
    const int count = std::uniform_int_distribution<int>(0, 80)(random);
    std::vector<SpectrumPoint> points;
    float wavelength = 4000.0f;
    for (int j = 0; j < count; ++j) {
      // Now and then a step back or none at all.
      wavelength += random() % 40 == 0 ? -0.3f * static_cast<float>(random() % 2)
                                       : std::uniform_real_distribution<float>(0.05f, 2.0f)(random);
      float flux = std::uniform_real_distribution<float>(0.2f, 1.5f)(random);
      if (random() % 10 == 0) flux = wild[random() % std::size(wild)];
      points.push_back({wavelength, flux});
    }
    const double first = std::uniform_real_distribution<double>(3995.0, 4040.0)(random);
    const double second = std::uniform_real_distribution<double>(3995.0, 4040.0)(random);
    const auto m = measureLine(points, first, second);
    if (!m) continue;
    ++measured;
    for (double figure : {m->centreAngstrom, m->equivalentWidthAngstrom, m->fwhmAngstrom,
                          m->lineFlux, m->continuumAtCentre}) {
      EXPECT_TRUE(std::isfinite(figure)) << round;
    }
    EXPECT_GE(m->centreAngstrom, m->startAngstrom) << round;
    EXPECT_LE(m->centreAngstrom, m->endAngstrom) << round;
    EXPECT_GE(m->fwhmAngstrom, 0.0) << round;
  }
  EXPECT_GT(measured, 50);
}

}  // namespace
