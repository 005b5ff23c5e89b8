// The table layout of a FITS spectrum: a wavelength and a flux column, one row per sample or
// one row of array cells.
#pragma once

#include <fitsio.h>

#include <cstddef>
#include <string>

#include "workspace/fits_keywords.h"
#include "workspace/fits_samples.h"

// The samples of the table in the current HDU.
bool readTable(fitsfile* file, std::size_t fileBytes, SampleCollector& samples, Medium headerMedium,
               std::string& error);
