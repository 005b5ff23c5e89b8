#include "workspace/fits_samples.h"

#include "workspace/fits_keywords.h"

namespace {

// The bytes of a tile-compressed image's table: its rows and the heap of compressed tiles that
// follows them (NAXIS1 x NAXIS2 + PCOUNT, read from the table's own header); -1 when they
// overflow or are negative.
long long compressedBytes(fitsfile* file, std::size_t fileBytes) {
  long long rowBytes = 0;
  long long rows = 0;
  long long heap = 0;
  int status = 0;
  fits_read_key(file, TLONGLONG, "NAXIS1", &rowBytes, nullptr, &status);
  fits_read_key(file, TLONGLONG, "NAXIS2", &rows, nullptr, &status);
  fits_read_key(file, TLONGLONG, "PCOUNT", &heap, nullptr, &status);
  const auto limit = static_cast<long long>(fileBytes);
  if (status != 0 || rowBytes < 0 || rows < 0 || heap < 0 || heap > limit || rowBytes > limit ||
      rows > limit || (rows > 0 && rowBytes > limit / rows)) {
    return -1;
  }
  return rowBytes * rows + heap;
}

}  // namespace

bool holdsData(fitsfile* file, std::size_t fileBytes, long long dataBytes, std::string& error) {
  int status = 0;
  if (fits_is_compressed_image(file, &status) == 1) dataBytes = compressedBytes(file, fileBytes);
  status = 0;
  long long headerStart = 0;
  long long dataStart = 0;
  long long dataEnd = 0;
  fits_get_hduaddrll(file, &headerStart, &dataStart, &dataEnd, &status);
  if (status != 0) {
    error = statusReason(status);
    return false;
  }
  if (dataBytes < 0 || dataStart < 0 || static_cast<unsigned long long>(dataBytes) > fileBytes ||
      static_cast<unsigned long long>(dataStart) >
          fileBytes - static_cast<unsigned long long>(dataBytes)) {
    error = "the file is truncated";
    return false;
  }
  return true;
}
