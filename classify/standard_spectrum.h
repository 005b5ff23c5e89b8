// Reading spectra for the automatic classification: the program spectrum and every standard go
// through readComparisonSpectrum, which reads the two-column text format or a FITS spectrum
// into plain arrays.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "classify/comparison_grid.h"
#include "fits/fits_spectrum.h"
#include "workspace/spectrum_read_failure.h"

struct ComparisonRead {
  bool opened;  // the file is a plain file that was read to its end
  // It held more than kMaxComparisonPoints data lines in an order other than ascending
  // wavelengths, and only its first ones were kept. Ascending, all that the grid needs is kept.
  bool overflowed;
  // Why it was not opened, for a message: the errno of the failed open or read (0 when there is
  // none to give), and whether the path names something other than a plain file.
  int errorNumber;
  bool notPlainFile;
  std::string fitsError;  // the FITS reader's reason for refusing the file, or why a text file
                          // too large to read was refused; else empty
  std::string layoutNote = {};  // the choice a FITS file's layout held, for a warning; else empty
  bool noDataLine = false;      // opened and read to its end, yet it gave no sample
};

// Why the read gave no spectrum, for spectrumReadFailureText.
SpectrumReadFailure readFailureOf(const ComparisonRead& read);

// Stores points already read (finite, in file order) into `into` as a file's are stored: all
// that the grid needs while the wavelengths ascend, else the first kMaxComparisonPoints.
// Returns whether part of the spectrum was not kept (a read's `overflowed`).
bool keepComparisonPoints(const std::vector<SpectrumPoint>& points, ComparisonSpectrum& into);

// Why a read with `overflowed` set kept only part of a spectrum, as the end of a message:
// "holds more than ... points and its wavelengths do not ascend".
std::string partlyReadCause();

// The cause, and that only part was compared: "...; only the first ... were compared".
std::string partlyReadReason();

// Opens the plain file at `path` and reads it into `into` (count and arrays): as FITS when its
// content starts like FITS or gzip, else as text. A path that names
// no readable plain file (missing, a directory, a pipe) gives opened false and leaves `into`
// with count 0.
ComparisonRead readComparisonSpectrum(const char* path, ComparisonSpectrum& into);
