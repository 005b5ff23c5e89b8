/*
 * Turns one spectrum file into a typing result: a read that fails, finds no points or keeps just
 * part of them sets the reason and never reaches typeSpectrum, while the layout note is passed on
 * in every case.
 */
#include "typing/type_file.h"

#include <memory>

#include "classify/standard_spectrum.h"
#include "workspace/spectrum_read_failure.h"

TypedInput typeFile(const std::string& path, const ReferenceLibrary& library) {
  const auto spectrum = std::make_unique<ComparisonSpectrum>();
  const ComparisonRead read = readComparisonSpectrum(path.c_str(), *spectrum);
  TypedInput typed{{}, read.layoutNote};
  if (!read.opened || !read.fitsError.empty() || spectrum->count == 0) {
    typed.result.reason = spectrumReadFailureText(readFailureOf(read));
  } else if (read.overflowed) {
    typed.result.reason = partlyReadCause() + "; it is not typed";
  } else {
    typed.result = typeSpectrum(spectrum->wavelength, spectrum->flux, spectrum->count, library);
  }
  return typed;
}
