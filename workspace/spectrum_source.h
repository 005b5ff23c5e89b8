// The one way into a spectrum file for every reader: the path opened as a plain file, never
// waiting, and its content told FITS or text by its first bytes.
#pragma once

#include "workspace/regular_file.h"

// A spectrum file opened for reading, or why not.
struct SpectrumSource {
  RegularFile file;  // descriptor -1 when not opened; file.notRegular when something else is there
  int openError;     // errno of the failed open; 0 when opened or not a plain file
  bool fits;         // its first bytes are those of a FITS (or gzip) file; false: text
};

// Opens the regular file at `path` as openRegularFile does and looks at its first bytes; the
// file's position stays at its start. Chosen by content, never by name, so that every text
// file reads as it always has. The caller closes file.descriptor when it is not -1.
SpectrumSource openSpectrumFile(const char* path);
