// A spectrum file read whole, every sample, with the workspace's readers: for callers that want
// the spectrum itself rather than the points a classification keeps of it.
#pragma once

#include <string>
#include <vector>

#include "fits/fits_pixel_detail.h"
#include "fits/fits_read_options.h"
#include "workspace/spectrum_read_failure.h"
#include "workspace/workspace.h"

struct WholeSpectrum {
  bool read;                          // a spectrum was read: at least one sample
  bool overflowed;                    // FITS: more than kMaxFitsSamples; the first were kept
  SpectrumReadFailure failure;        // why not, when not read
  std::vector<SpectrumPoint> points;  // in file order (FITS: ascending, in air)
  std::string note;                   // the choice a FITS file's layout held, for a warning
  bool fits;                          // read as FITS; false: as two-column text
  bool convertedToAir;                // FITS vacuum wavelengths, converted to air
  FitsPixelDetail detail = {};        // FITS read with its detail: every pixel, left out or not
};

// Reads the regular file at `path`: FITS (or gzip-compressed FITS) by its content, as every
// reader chooses (spectrum_source.h), else the two-column text, every data line of it. FITS
// gives at most kMaxFitsSamples samples, the first ones (overflowed set when there were more);
// `options` chooses among the spectra of a FITS file that holds several. A text longer than a
// text spectrum may be is refused by its size before it is read. A file that gives no sample
// is not read, failure.noDataLine set. With `withDetail`, a FITS file's every pixel is kept in
// `detail` as well.
WholeSpectrum readWholeSpectrum(const char* path, const FitsReadOptions& options = {},
                                bool withDetail = false);
