/*
 * Compares where CFITSIO places the current data unit with the size of the file.
 */
#include "fits/fits_samples.h"

#include "fits/fits_keywords.h"

bool holdsData(fitsfile* file, std::size_t fileBytes, long long dataBytes, std::string& error) {
  long long headerStart = 0;
  long long dataStart = 0;
  long long dataEnd = 0;
  int status = 0;
  fits_get_hduaddrll(file, &headerStart, &dataStart, &dataEnd, &status);
  if (status != 0) {
    error = statusReason(status);
    return false;
  }
  // Testing dataBytes against fileBytes first keeps the unsigned subtraction from wrapping: 2880
  // bytes from offset 2880 just fit 5760.
  if (dataBytes < 0 || dataStart < 0 || static_cast<unsigned long long>(dataBytes) > fileBytes ||
      static_cast<unsigned long long>(dataStart) >
          fileBytes - static_cast<unsigned long long>(dataBytes)) {
    error = "the file is truncated";
    return false;
  }
  return true;
}
