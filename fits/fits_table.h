// The table layout of a FITS spectrum: a wavelength and a flux column, one row per sample or
// one row of array cells.
#pragma once

#include <fitsio.h>

#include <cstddef>
#include <string>

#include "fits/fits_keywords.h"
#include "fits/fits_samples.h"

// The samples of the table in the current HDU. Pixels that a mask column (QUAL, ANDMASK,
// AND_MASK: not 0) or an inverse variance (IVAR: 0) marks bad are left out, and `note` then says
// how many; it says too which flux column was read where there were several.
bool readTable(fitsfile* file, std::size_t fileBytes, SampleCollector& samples, Medium headerMedium,
               std::string& note, std::string& error);
