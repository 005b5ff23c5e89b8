#include "typing/type_file.h"

#include <cstring>
#include <memory>

#include "classify/standard_spectrum.h"

TypingResult typeFile(const std::string& path, const ReferenceLibrary& library) {
  InputSpectrum unused;
  return typeFile(path, library, unused);
}

TypingResult typeFile(const std::string& path, const ReferenceLibrary& library,
                      InputSpectrum& input) {
  auto spectrum = std::make_unique<ComparisonSpectrum>();
  ComparisonRead read = readComparisonSpectrum(path.c_str(), *spectrum);
  if (!read.opened || !read.fitsError.empty()) {
    TypingResult result;
    if (!read.fitsError.empty())
      result.reason = read.fitsError;
    else if (read.notPlainFile)
      result.reason = "not a regular file";
    else if (read.errorNumber != 0)
      result.reason = std::strerror(read.errorNumber);
    else
      result.reason = "cannot be read";
    return result;
  }
  if (spectrum->count == 0) {
    TypingResult result;
    result.reason = "holds no data line";
    return result;
  }
  input.wavelength.assign(spectrum->wavelength, spectrum->wavelength + spectrum->count);
  input.flux.assign(spectrum->flux, spectrum->flux + spectrum->count);
  return typeSpectrum(spectrum->wavelength, spectrum->flux, spectrum->count, library);
}
