// What the typing's quality and uncertainties are computed from, and the constants that turn
// them into probabilities and 68 % ranges: learned by tools/typing_calibration.cpp on stars the
// library did not hold (each library star left out in turn, the development sets, and degraded
// copies of both), and written here from its output.
#pragma once

#include <array>

struct QualityEvidence {
  double agreement = 0;     // 0..1: share (by weight) of the neighbours within one subclass of
                            // the type and in its luminosity group
  double codeSpread = 0;    // weighted standard deviation of the neighbours' codes, subclasses
  double snr = 0;           // signal to noise per input point
  double coverage = 0;      // 0..1: share of the grid the input covers
  double fwhmAngstrom = 0;  // the resolution found
  double explained = 0;     // 0..1: share of the spectrum's variance the nearest reference fits
  int nearReferences = 0;   // references within two subclasses of the type, in its group
};

// The weighted standard deviations of the five nearest references' values (weights 1 / distance).
struct NeighbourSpread {
  double lnTeff = 0;  // of ln Teff
  double logg = 0;    // dex
  double feh = 0;     // dex
  double rvKms = 0;   // of the velocities the spectrum gives against each of them
};

// The evidence as the terms of the quality's logistic model, the constant first.
inline constexpr int kQualityTerms = 8;
std::array<double, kQualityTerms> qualityTerms(const QualityEvidence& evidence);

// The probability that the type is within one subclass of the truth, from the evidence.
double calibratedQuality(const QualityEvidence& evidence);

// Half the width of the spectral code range that holds the true type 68 % of the time, in
// subclasses, for a typing of that quality.
double typeHalfWidth(double quality);

// The 68 % uncertainties, each sqrt(floor^2 + (k spread)^2) x (1 + m (1 - quality) + c (1 -
// coverage)): from the neighbours' weighted spread, wider for a typing of lower quality or on
// part of the range. Teff from the spread of ln Teff (the floor and the result relative), log g
// and [Fe/H] in dex.
double teffErrorK(double teffK, double lnTeffSpread, double quality, double coverage);
double loggError(double loggSpread, double quality, double coverage);
double fehError(double fehSpread, double quality, double coverage);

// The 68 % uncertainty of the radial velocity: as the others, from the spread of the velocities
// the five nearest references give, its floor in proportion to sqrt(FWHM found).
double rvErrorKms(double fwhmAngstrom, double rvSpreadKms, double quality, double coverage);
