/*
 * Steps an open file to its next HDU, running the header guard on the raw bytes before CFITSIO is
 * asked to move.
 */
#include "fits/fits_hdu_move.h"

#include "fits/fits_header_guard.h"
#include "fits/fits_keywords.h"
#include "fits/fits_spectrum.h"

bool moveToNextHdu(fitsfile* file, std::string_view content, std::string& error) {
  long long headerStart = 0;
  long long dataStart = 0;
  long long dataEnd = 0;
  int status = 0;
  int current = 0;
  fits_get_hdu_num(file, &current);
  fits_get_hduaddrll(file, &headerStart, &dataStart, &dataEnd, &status);
  // The end of this HDU's data is where the next header would start; at or past the end of content
  // there is none.
  if (status != 0 || dataEnd < 0 || static_cast<unsigned long long>(dataEnd) >= content.size()) {
    error = "no further HDU";
    return false;
  }
  error = headerRefusal(content, static_cast<std::size_t>(dataEnd), kMaxFitsBytes);
  if (!error.empty()) return false;
  int type = 0;
  fits_movabs_hdu(file, current + 1, &type, &status);
  if (status != 0) {
    error = statusReason(status);
    // The reason is taken first because returnToHdu clears CFITSIO's messages.
    returnToHdu(file, current);
    return false;
  }
  return true;
}

void returnToHdu(fitsfile* file, int number) {
  int type = 0;
  int status = 0;
  fits_movabs_hdu(file, number, &type, &status);
  fits_clear_errmsg();
}
