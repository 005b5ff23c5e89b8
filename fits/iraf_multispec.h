// The dispersion of one line of an IRAF multispec image, as its WAT2 keywords give it
// (`specN = "ap beam dtype w1 dw nw z aplow aphigh [functions]"`): linear, log-linear, or a sum
// of Chebyshev or Legendre polynomials of the pixel.
#pragma once

#include <string>
#include <vector>

// One nonlinear function of the sum: weight * (zero + sum of coefficients times polynomials of
// the pixel, mapped from [pmin, pmax] onto [-1, 1]).
struct MultispecFunction {
  double weight;                    // its share of the sum
  double zero;                      // its zero point, in wavelength units
  bool chebyshev;                   // Chebyshev polynomials; false: Legendre
  double pmin;                      // the pixel that maps to -1
  double pmax;                      // the pixel that maps to +1
  std::vector<double> coefficients; // one for each order, from order 0
};

struct MultispecDispersion {
  int type;         // 0 linear, 1 log-linear (log10), 2 nonlinear
  double start;     // w1: the wavelength (or its log10) of pixel 1
  double step;      // dw: per pixel
  long long pixels; // nw: how many pixels of the line hold the spectrum
  double redshift;  // z: wavelengths are divided by 1 + z
  std::vector<MultispecFunction> functions;  // the nonlinear sum (type 2)
};

// The text of the specN attribute of image line `line` (from 1) in `wat2` (the WAT2_nnn values
// joined, 68 characters each); empty when there is none.
std::string multispecAttribute(const std::string& wat2, int line);

// Reads the attribute's dispersion. Returns false with a reason for one that gives no
// wavelengths (dtype -1) or a function that is not read (splines, pixel tables).
bool parseMultispec(const std::string& attribute, MultispecDispersion& out, std::string& error);

// The wavelength at pixel `pixel` (from 1), in the units of the WAT1 keywords.
double multispecWavelength(const MultispecDispersion& dispersion, double pixel);
