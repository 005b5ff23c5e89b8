/*
 * Types spectra held in arrays by converting each to a ComparisonSpectrum and handing its points
 * to the typing engine. The batch form calls the single form once per index, with one library
 * shared by the pool's tasks.
 */
#include "python/typing_call.h"

#include <algorithm>
#include <memory>

#include "classify/array_program.h"
#include "runs/worker_pool.h"
#include "typing/typing_engine.h"

TypedRow typeArraySpectrum(const ArraySpectrum& spectrum, const ReferenceLibrary& library) {
  const auto points = std::make_unique_for_overwrite<ComparisonSpectrum>();
  // The shorter array sets the length: 5 wavelengths with 3 fluxes pass 3, so neither vector is
  // read past its end.
  spectrumFromArrays(spectrum.wavelength.data(), spectrum.flux.data(),
                     std::min(spectrum.wavelength.size(), spectrum.flux.size()), *points);
  TypingResult result;
  if (points->count == 0) {
    result.reason = "holds no data line";  // no sample to type
  } else {
    result = typeSpectrum(points->wavelength, points->flux, points->count, library);
  }
  return {result.typed(), result.reason, typeRowOf(spectrum.name, result, library)};
}

std::vector<TypedRow> typeArraySpectra(const std::vector<ArraySpectrum>& spectra,
                                       const ReferenceLibrary& library, int threads) {
  // Sized before the pool starts, so each task writes its own slot and input order holds without a
  // lock.
  std::vector<TypedRow> rows(spectra.size());
  runOnPool(spectra.size(), threads > 0 ? threads : coreCount(),
            [&](std::size_t i) { rows[i] = typeArraySpectrum(spectra[i], library); });
  return rows;
}
