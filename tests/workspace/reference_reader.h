// The plain reader that the fast one must agree with: the file's text read in pieces of at most
// 255 characters with fgets, each piece scanned with sscanf("%f %f").
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "workspace/workspace.h"

// The samples a reader built on fgets and sscanf takes from `text`; "\r\n" reads as "\n", and
// samples with a value that is not finite are left out.
inline std::vector<SpectrumPoint> referenceSamples(std::string text) {
  std::vector<SpectrumPoint> samples;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
    text.erase(at, 1);
  }
  if (text.empty()) return samples;
  std::FILE* file = fmemopen(text.data(), text.size(), "r");
  char line[256];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (line[0] == '#' || line[0] == 'c' || line[0] == 'C') continue;
    float wavelength;
    float flux;
    if (std::sscanf(line, "%f %f", &wavelength, &flux) != 2) continue;
    if (!std::isfinite(wavelength) || !std::isfinite(flux)) continue;
    samples.push_back({wavelength, flux});
  }
  std::fclose(file);
  return samples;
}

// Whether two floats are the same value (NaN equals NaN, and 0 differs from -0).
inline bool sameFloat(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}
