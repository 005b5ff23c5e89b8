// Moving to a further HDU of a FITS file only once the header guard has passed its header, so
// that CFITSIO never parses a header the guard would refuse.
#pragma once

#include <fitsio.h>

#include <string>
#include <string_view>

// Moves `file` from its current HDU to the next one, whose header the guard (headerRefusal) must
// pass first; `content` is the file's bytes as CFITSIO reads them. Returns false with a reason,
// the current HDU left current, when there is no next HDU or its header is refused.
bool moveToNextHdu(fitsfile* file, std::string_view content, std::string& error);

// Makes HDU `number` (as fits_get_hdu_num gives it) current again after a look at those that
// follow, and clears what CFITSIO noted on the way: a look ahead reports nothing of its own.
void returnToHdu(fitsfile* file, int number);
