#include "typing/type_file.h"

#include <memory>

#include "classify/standard_spectrum.h"
#include "workspace/spectrum_read_failure.h"

TypingResult typeFile(const std::string& path, const ReferenceLibrary& library,
                      std::string* layoutNote) {
  auto spectrum = std::make_unique<ComparisonSpectrum>();
  ComparisonRead read = readComparisonSpectrum(path.c_str(), *spectrum);
  if (layoutNote != nullptr) *layoutNote = read.layoutNote;
  if (!read.opened || !read.fitsError.empty() || spectrum->count == 0) {
    TypingResult result;
    result.reason = spectrumReadFailureText(readFailureOf(read));
    return result;
  }
  return typeSpectrum(spectrum->wavelength, spectrum->flux, spectrum->count, library);
}
