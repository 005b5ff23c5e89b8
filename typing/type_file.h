// Typing a spectrum file (two-column text or FITS) as it is on disk.
#pragma once

#include <string>
#include <vector>

#include "typing/reference_library.h"
#include "typing/typing_engine.h"

// Reads the file at `path` and types it. A file that cannot be read gives typed false with the
// reason ("no such file", "not a regular file", the FITS reader's reason, ...).
TypingResult typeFile(const std::string& path, const ReferenceLibrary& library);

// The points of a spectrum as read, for what is shown of its typing.
struct InputSpectrum {
  std::vector<float> wavelength;  // angstrom
  std::vector<float> flux;
};

// As typeFile, and keeps the points read in `input` (left empty when the file cannot be read).
TypingResult typeFile(const std::string& path, const ReferenceLibrary& library,
                      InputSpectrum& input);
