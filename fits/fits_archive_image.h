// The image layouts of spectra that archives ship in more than one dimension: the SDSS spSpec
// image (DR1-DR7) and spPlate image, the LAMOST DR1-DR7 low-resolution image, and IRAF's
// multispec and equispec images with their 3-D apall form. Each is told by its header; the spectrum
// the layout means is read from it.
#pragma once

#include <fitsio.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fits/fits_keywords.h"
#include "fits/fits_read_options.h"
#include "fits/fits_samples.h"

// Whether the image in the current HDU is in IRAF's multispec format (CTYPE1 'MULTISPE' or
// WAT0_001 'system=multispec'), whatever its number of lines.
bool isMultispecImage(fitsfile* file);

// Reads the spectrum of the image in the current HDU, whose axis lengths are `lengths` (at
// least two; more than one longer than 1, or a multispec image of one line), from the file whose
// bytes, as CFITSIO reads them, are `content`; `options` chooses the fibre of an SDSS spPlate and
// the aperture and band of an IRAF image. `note` gets what a user should be told where the layout
// held a choice ("an SDSS spSpec image: row 1 of 4, the spectrum, was read"), and is left empty
// where it held none. An image of no layout that is read fails with a reason naming what it
// holds and what is expected.
bool readArchiveImage(fitsfile* file, std::string_view content,
                      const std::vector<long long>& lengths, const FitsReadOptions& options,
                      SampleCollector& samples, Medium headerMedium, std::string& note,
                      std::string& error);
