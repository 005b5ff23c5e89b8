// Typing a spectrum file (two-column text or FITS) as it is on disk: the one way korva-type and
// the accuracy tool read an input.
#pragma once

#include <string>

#include "typing/reference_library.h"
#include "typing/typing_engine.h"

struct TypedInput {
  TypingResult result;     // typed false with `reason` when the input cannot be typed
  std::string layoutNote;  // the choice the file's FITS layout held, for a warning; else empty
};

// Reads the spectrum file at `path` (text or FITS) once and types it against `library`. A file
// that gives no spectrum fails with the reason every reader words (spectrumReadFailureText); one
// of which only part could be kept (more points than the arrays hold, not in ascending order)
// fails for the cause korva-classify gives (partlyReadCause): a type of an arbitrary part of the
// spectrum would pass for the star's.
TypedInput typeFile(const std::string& path, const ReferenceLibrary& library);
