// Typing a spectrum file (two-column text or FITS) as it is on disk.
#pragma once

#include <string>
#include <vector>

#include "typing/reference_library.h"
#include "typing/typing_engine.h"

// Reads the file at `path` and types it. A file that cannot be read gives typed false with the
// reason as every reader words it (spectrumReadFailureText). `layoutNote`,
// when given, receives the choice the file's FITS layout held (masked pixels left out, the row
// read), for a warning; empty when there was none.
TypingResult typeFile(const std::string& path, const ReferenceLibrary& library,
                      std::string* layoutNote = nullptr);
