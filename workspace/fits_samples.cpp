#include "workspace/fits_samples.h"

#include <algorithm>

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

// Whether every variable-length cell of the current table (a tile-compressed image's tiles) lies
// inside its heap of `heapBytes`. CFITSIO allocates what a cell's descriptor claims before it
// reads it, so a corrupt descriptor would ask for gigabytes.
bool cellsLieInHeap(fitsfile* file, long long heapBytes) {
  int status = 0;
  int columns = 0;
  long long rows = 0;
  fits_get_num_cols(file, &columns, &status);
  fits_get_num_rowsll(file, &rows, &status);
  for (int c = 1; c <= columns && status == 0; ++c) {
    int type = 0;
    long long repeat = 0;
    long long width = 0;
    fits_get_coltypell(file, c, &type, &repeat, &width, &status);
    if (status != 0 || type >= 0) continue;  // not a variable-length column
    const long long elementBytes = std::max(width, 1LL);
    for (long long row = 1; row <= rows && status == 0; ++row) {
      long long count = 0;
      long long offset = 0;
      fits_read_descriptll(file, c, row, &count, &offset, &status);
      if (status == 0 && (count < 0 || offset < 0 || count > heapBytes / elementBytes ||
                          offset > heapBytes - count * elementBytes)) {
        return false;
      }
    }
  }
  return status == 0;
}

}  // namespace

bool holdsData(fitsfile* file, std::size_t fileBytes, long long dataBytes, std::string& error) {
  int status = 0;
  const bool compressed = fits_is_compressed_image(file, &status) == 1;
  if (compressed) dataBytes = compressedBytes(file, fileBytes);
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
  // CFITSIO's own decoders of Rice, PLIO and HCOMPRESS tiles read past the end of a corrupt
  // tile; gzip tiles go through zlib, which does not.
  const std::string method = compressed ? readText(file, "ZCMPTYPE") : std::string();
  if (compressed && method != "gzip_1" && method != "gzip_2" && method != "nocompress") {
    error = "a tile-compressed image of " + method + ", which is not read (only GZIP_1 and GZIP_2)";
    return false;
  }
  long long heap = 0;
  if (compressed) fits_read_key(file, TLONGLONG, "PCOUNT", &heap, nullptr, &status);
  if (compressed && (status != 0 || !cellsLieInHeap(file, heap))) {
    error = "a compressed tile lies outside the image's data";
    return false;
  }
  return true;
}
