/*
 * Takes a spectrum's dispersion from header text to wavelengths in three steps. The quoted value
 * for one image line is first cut out of the joined keywords, its numbers are then read into a
 * MultispecDispersion, and that is evaluated at a pixel. The evaluation repeats none of the
 * parser's checks, so it needs a dispersion for which parsing returned true.
 */
#include "fits/iraf_multispec.h"

#include <cmath>
#include <sstream>

std::string multispecAttribute(const std::string& wat2, int line) {
  const std::string name = "spec" + std::to_string(line);
  for (std::size_t at = wat2.find(name); at != std::string::npos; at = wat2.find(name, at + 1)) {
    // "spec1" must not be found inside "spec12", nor after a letter.
    if (at > 0 && wat2[at - 1] != ' ') continue;
    std::size_t p = at + name.size();
    while (p < wat2.size() && wat2[p] == ' ') ++p;
    if (p >= wat2.size() || wat2[p] != '=') continue;
    const std::size_t open = wat2.find('"', p);
    // A missing opening quote is passed on as npos, so the one test below covers both quotes.
    const std::size_t close = open == std::string::npos ? open : wat2.find('"', open + 1);
    if (close == std::string::npos) return {};
    return wat2.substr(open + 1, close - open - 1);
  }
  return {};
}

bool parseMultispec(const std::string& attribute, MultispecDispersion& out, std::string& error) {
  std::istringstream in(attribute);
  double aperture = 0;
  double beam = 0;
  double type = 0;
  double pixels = 0;
  double apLow = 0;
  double apHigh = 0;
  if (!(in >> aperture >> beam >> type >> out.start >> out.step >> pixels >> out.redshift >>
        apLow >> apHigh)) {
    error = "the multispec dispersion (WAT2) cannot be read";
    return false;
  }
  out.type = static_cast<int>(type);
  out.pixels = static_cast<long long>(pixels);
  out.functions.clear();
  if (out.type == -1) {
    error = "no wavelength axis (the multispec dispersion type is -1)";
    return false;
  }
  // Comparing with the number as read refuses a fractional type: 1.5 is cast to 1 and no longer
  // equals it. The redshift must exceed -1 because wavelengths are divided by 1 + z.
  if (out.type < 0 || out.type > 2 || out.type != type || !std::isfinite(out.start) ||
      !std::isfinite(out.step) || !std::isfinite(out.redshift) || out.redshift <= -1.0) {
    error = "the multispec dispersion (WAT2) is not one that is read";
    return false;
  }
  if (out.type != 2) return true;
  MultispecFunction function{};
  double functionType = 0;
  // The functions carry no count: the list ends where weight, zero point and type can no longer
  // all be read, as at the end of the text.
  while (in >> function.weight >> function.zero >> functionType) {
    double order = 0;
    if (functionType != 1 && functionType != 2) {
      error = "the multispec dispersion function " + std::to_string(static_cast<int>(functionType)) +
              " is not read (only Chebyshev, 1, and Legendre, 2)";
      return false;
    }
    // An order of at least 1 guarantees the coefficients[0] that the evaluation reads
    // unconditionally, and distinct pmin and pmax keep its mapping from dividing by zero.
    if (!(in >> order >> function.pmin >> function.pmax) || order < 1 || order > 100 ||
        function.pmax == function.pmin) {
      error = "the multispec dispersion (WAT2) cannot be read";
      return false;
    }
    function.chebyshev = functionType == 1;
    function.coefficients.assign(static_cast<std::size_t>(order), 0.0);
    for (double& c : function.coefficients) {
      if (!(in >> c)) {
        error = "the multispec dispersion (WAT2) cannot be read";
        return false;
      }
    }
    out.functions.push_back(function);
  }
  if (out.functions.empty()) {
    error = "the multispec dispersion (WAT2) gives no function";
    return false;
  }
  return true;
}

double multispecWavelength(const MultispecDispersion& dispersion, double pixel) {
  double wavelength = 0.0;
  if (dispersion.type == 0) {
    wavelength = dispersion.start + dispersion.step * (pixel - 1.0);
  } else if (dispersion.type == 1) {
    wavelength = std::pow(10.0, dispersion.start + dispersion.step * (pixel - 1.0));
  } else {
    for (const MultispecFunction& f : dispersion.functions) {
      // With pmin 1 and pmax 2001, pixel 1 gives -1, pixel 1001 gives 0 and pixel 2001 gives 1.
      const double n = (2.0 * pixel - (f.pmax + f.pmin)) / (f.pmax - f.pmin);
      double previous = 1.0;  // order 0
      double current = n;     // order 1
      double sum = f.coefficients[0];
      for (std::size_t k = 1; k < f.coefficients.size(); ++k) {
        sum += f.coefficients[k] * current;
        const double order = static_cast<double>(k);
        // Each polynomial follows from the two before it. At n = 0.5, order 2 is 2 * 0.5 * 0.5 - 1
        // = -0.5 for Chebyshev and (3 * 0.5 * 0.5 - 1) / 2 = -0.125 for Legendre.
        const double next = f.chebyshev
                                ? 2.0 * n * current - previous
                                : ((2.0 * order + 1.0) * n * current - order * previous) /
                                      (order + 1.0);
        previous = current;
        current = next;
      }
      wavelength += f.weight * (f.zero + sum);
    }
  }
  return wavelength / (1.0 + dispersion.redshift);
}
