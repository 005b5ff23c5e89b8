// The typing engine on spectra handed over as arrays: one, or many on a pool of threads, each
// given the summary row korva-type writes for it.
#pragma once

#include <string>
#include <vector>

#include "typing/reference_library.h"
#include "typecmd/type_summary.h"

// A spectrum to type: its points as handed over, and its name for the row.
struct ArraySpectrum {
  std::string name;
  std::vector<float> wavelength;
  std::vector<float> flux;
};

struct TypedRow {
  bool typed;          // false: `reason` says why not
  std::string reason;  // as korva-type says it after the input's name
  TypeRow row;         // the summary's row (all cells empty when not typed)
};

// Types the spectrum as korva-type types a file holding these points.
TypedRow typeArraySpectrum(const ArraySpectrum& spectrum, const ReferenceLibrary& library);

// Types every spectrum on `threads` threads (0: one per core); the rows in the given order.
std::vector<TypedRow> typeArraySpectra(const std::vector<ArraySpectrum>& spectra,
                                       const ReferenceLibrary& library, int threads);
