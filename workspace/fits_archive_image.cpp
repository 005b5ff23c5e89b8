/*
 * Reads one spectrum out of a FITS image of several axes. The header keys decide the layout, the
 * file is checked to hold the whole array, and the reader of that layout then sets the unit and
 * medium on the collector before any sample reaches it. All three readers share one loop, which
 * reads the rows they name piece by piece and calls back with each piece; the callback turns it
 * into wavelengths, fluxes and skip flags for the collector. The collector can end the loop early
 * by returning false, which is not a failure.
 */
#include "workspace/fits_archive_image.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "workspace/iraf_multispec.h"

namespace {

// The rows of one piece of the image: values and blank flags, one vector per row read.
struct RowPieces {
  // Indexed by place in `offsets`, not by image row: in readSdssSpSpec index 1 is the noise, which
  // is row 3 of the image.
  std::vector<std::vector<double>> values;
  std::vector<std::vector<char>> blank;
};

// Reads `pixels` values from each of the rows that start at element `offsets[r]` (from 0) of the
// image, a piece at a time, and hands each piece to `use(first, n, pieces)` until it returns
// false (the samples are complete).
template <class Use>
bool readRowPieces(fitsfile* file, const std::vector<long long>& offsets, long long pixels,
                   Use use, std::string& error) {
  // Allocated once and reused, so on a last, shorter piece the values from n on are left over from
  // the piece before: `use` must keep to the first n.
  RowPieces pieces{std::vector<std::vector<double>>(offsets.size(),
                                                    std::vector<double>(kChunkValues)),
                   std::vector<std::vector<char>>(offsets.size(), std::vector<char>(kChunkValues))};
  for (long long first = 0; first < pixels; first += kChunkValues) {
    const long long n = std::min(kChunkValues, pixels - first);
    for (std::size_t r = 0; r < offsets.size(); ++r) {
      int anyBlank = 0;
      int status = 0;
      // CFITSIO counts elements from 1, hence the + 1: with rows of 4000 pixels, offset 8000 and
      // first 0 read from element 8001, the first value of row 3. Blank pixels are flagged in
      // their own array rather than replaced by a set value.
      fits_read_imgnull(file, TDOUBLE, offsets[r] + first + 1, n, pieces.values[r].data(),
                        pieces.blank[r].data(), &anyBlank, &status);
      if (status != 0) {
        error = statusReason(status);
        return false;
      }
    }
    // The collector wants no more: a success, with `error` untouched.
    if (!use(first, n, pieces)) return true;
  }
  return true;
}

// Whether the file holds the whole data array of these axis lengths.
bool holdsImage(fitsfile* file, std::size_t fileBytes, const std::vector<long long>& lengths,
                std::string& error) {
  int bitpix = 0;
  int status = 0;
  fits_get_img_type(file, &bitpix, &status);
  if (status != 0) {
    error = statusReason(status);
    return false;
  }
  // The header guard has kept the product within the largest file read: no overflow.
  long long bytes = std::abs(bitpix) / 8;
  // BITPIX is negative for floating-point data, so its sign is dropped above: -32 gives 4 bytes a
  // value, and an image of 4000 x 5 comes to 80000 bytes.
  for (long long length : lengths) bytes *= length;
  return holdsData(file, fileBytes, bytes, error);
}

std::string count(long long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Empty for no pixels, so a caller can append it unconditionally; 2 pixels "of noise 0" give "; 2
// pixels of noise 0 were left out".
std::string leftOut(long long pixels, const char* why) {
  return pixels == 0 ? std::string() : "; " + count(pixels, "pixel", "pixels") + " " + why +
                                           (pixels == 1 ? " was" : " were") + " left out";
}

// SDSS spSpec (DR1-DR7): row 1 the spectrum, row 2 the continuum-subtracted spectrum, row 3 the
// noise (0 marks a bad pixel), row 4 the mask; wavelengths 10^(COEFF0 + COEFF1 i), i from 0,
// in vacuum.
bool readSdssSpSpec(fitsfile* file, const std::vector<long long>& lengths, double coeff0,
                    double coeff1, SampleCollector& samples, Medium headerMedium,
                    std::string& note, std::string& error) {
  // The fill below hands over the exponents, not the wavelengths: with COEFF0 3.58 and COEFF1
  // 0.0001, pixel 100 gets 3.59, which stands for about 3890 angstrom.
  samples.logarithmic = true;
  samples.angstromPerUnit = 1.0;
  samples.vacuum = resolvedMedium(file, headerMedium, Medium::Vacuum) == Medium::Vacuum;
  const long long rows = lengths[1];
  const bool hasNoise = rows >= 3;
  std::vector<long long> offsets{0};
  // Without a third row there is no index 1 in the pieces, so each use of it below must stay
  // behind `hasNoise`.
  if (hasNoise) offsets.push_back(2 * lengths[0]);
  long long bad = 0;
  std::vector<char> skip(kChunkValues);
  const auto use = [&](long long first, long long n, const RowPieces& pieces) {
    for (long long i = 0; i < n; ++i) {
      const bool badNoise = hasNoise && !pieces.blank[1][i] && pieces.values[1][i] == 0.0;
      // Counts only pixels lost to zero noise alone. Those with a blank flux or blank noise are
      // skipped too, but the note does not mention them.
      bad += badNoise && !pieces.blank[0][i];
      skip[i] = pieces.blank[0][i] || (hasNoise && pieces.blank[1][i]) || badNoise;
    }
    const auto fill = [coeff0, coeff1, first](double* into, std::size_t values) {
      for (std::size_t i = 0; i < values; ++i) {
        into[i] = coeff0 + coeff1 * static_cast<double>(first + static_cast<long long>(i));
      }
    };
    return samples.addRun(n, fill, pieces.values[0].data(), skip.data());
  };
  if (!readRowPieces(file, offsets, lengths[0], use, error)) return false;
  note = "an SDSS spSpec image: row 1 of " + std::to_string(rows) + ", the spectrum, was read" +
         leftOut(bad, "of noise 0");
  return true;
}

// LAMOST DR1-DR7 low resolution: rows flux, inverse variance, wavelength, and-mask, or-mask;
// vacuum wavelengths.
bool readLamostImage(fitsfile* file, const std::vector<long long>& lengths,
                     SampleCollector& samples, Medium headerMedium, std::string& note,
                     std::string& error) {
  samples.logarithmic = false;
  samples.angstromPerUnit = 1.0;
  samples.vacuum = resolvedMedium(file, headerMedium, Medium::Vacuum) == Medium::Vacuum;
  const long long row = lengths[0];
  // Index 0 is the flux, 1 the inverse variance, 2 the wavelength and 3 the and-mask; the or-mask
  // in row 5 is not read and rejects nothing.
  const std::vector<long long> offsets{0, row, 2 * row, 3 * row};
  long long bad = 0;
  std::vector<char> skip(kChunkValues);
  const auto use = [&](long long, long long n, const RowPieces& pieces) {
    for (long long i = 0; i < n; ++i) {
      const bool blank = pieces.blank[0][i] || pieces.blank[2][i];
      // A blank inverse variance or mask counts as masked: a pixel is kept only when both are
      // known to be good.
      const bool masked = pieces.blank[1][i] || pieces.values[1][i] == 0.0 ||
                          pieces.blank[3][i] || pieces.values[3][i] != 0.0;
      bad += masked && !blank;
      skip[i] = blank || masked;
    }
    const auto fill = [&pieces](double* into, std::size_t values) {
      // Wavelengths of skipped pixels are copied as well, so that index i means the same pixel in
      // wavelength, flux and skip flag.
      std::copy_n(pieces.values[2].data(), values, into);
    };
    return samples.addRun(n, fill, pieces.values[0].data(), skip.data());
  };
  if (!readRowPieces(file, offsets, row, use, error)) return false;
  note = "a LAMOST DR1-DR7 image: row 1 of 5, the flux, was read at the wavelengths of row 3" +
         leftOut(bad, "masked (row 4) or of inverse variance 0");
  return true;
}

// The WAT2_nnn values joined, each padded to the 68 characters IRAF splits them at.
std::string joinedWat2(fitsfile* file) {
  std::string joined;
  for (int k = 1; k <= 9999; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "WAT2_%03d", k);
    char value[FLEN_VALUE] = "";
    int status = 0;
    fits_read_key(file, TSTRING, name, value, nullptr, &status);
    // The numbering must be unbroken: the first key that cannot be read ends the text, and later
    // ones are ignored.
    if (status != 0) break;
    std::string piece(value);
    // Trailing blanks of a FITS string value are not significant and get lost in reading. Without
    // the padding, a piece ending in "1.5 " followed by one starting with "2.0" would join into
    // "1.52.0".
    piece.resize(std::max<std::size_t>(piece.size(), 68), ' ');
    joined += piece;
  }
  return joined;
}

// IRAF multispec (2-D, one spectrum per line) and the 3-D apall output (bands: 1 the optimal
// extraction, 2 the simple one, 3 the sky, 4 the noise): line 1, band 1.
bool readMultispec(fitsfile* file, const std::vector<long long>& lengths,
                   SampleCollector& samples, Medium headerMedium, std::string& note,
                   std::string& error) {
  MultispecDispersion dispersion{};
  const std::string attribute = multispecAttribute(joinedWat2(file), 1);
  if (attribute.empty()) {
    error = "no wavelength axis (a multispec image without WAT2 'spec1')";
    return false;
  }
  if (!parseMultispec(attribute, dispersion, error)) return false;
  const std::string wat1 = readText(file, "WAT1_001");
  samples.logarithmic = false;
  // Angstrom unless the header names nanometers: 500 nm times 10 is 5000 angstrom.
  samples.angstromPerUnit = wat1.find("units=nanometers") != std::string::npos ? 10.0 : 1.0;
  samples.vacuum = resolvedMedium(file, headerMedium, Medium::Air) == Medium::Vacuum;
  // The dispersion may cover less than the row: 2000 of 2048 pixels reads 2000. A count of 0 takes
  // the whole row, and a larger count is cut to it, since reading on would run into the next line.
  const long long pixels =
      dispersion.pixels > 0 ? std::min(dispersion.pixels, lengths[0]) : lengths[0];
  const auto use = [&](long long first, long long n, const RowPieces& pieces) {
    const auto fill = [&dispersion, first](double* into, std::size_t values) {
      for (std::size_t i = 0; i < values; ++i) {
        // The dispersion counts pixels from 1, while `first` and i count from 0.
        const double pixel = static_cast<double>(first + static_cast<long long>(i) + 1);
        into[i] = multispecWavelength(dispersion, pixel);
      }
    };
    return samples.addRun(n, fill, pieces.values[0].data(), pieces.blank[0].data());
  };
  if (!readRowPieces(file, {0}, pixels, use, error)) return false;
  const long long lines = lengths[1];
  const long long bands = lengths.size() > 2 ? lengths[2] : 1;
  if (bands > 1) {
    note = "an IRAF apall image of " + count(lines, "aperture", "apertures") + " and " +
           count(bands, "band", "bands") + ": aperture 1, band 1 (the optimal extraction), was read";
  } else if (lines > 1) {
    note = "an IRAF multispec image of " + count(lines, "aperture", "apertures") +
           ": aperture 1 was read";
  }
  return true;
}

}  // namespace

bool isMultispecImage(fitsfile* file) {
  // Either mark is enough. CTYPE1 must match whole, while WAT0_001 may hold other words around its
  // mark.
  return readText(file, "CTYPE1") == "multispe" ||
         readText(file, "WAT0_001").find("system=multispec") != std::string::npos;
}

// `lengths` must have at least two axes, as lengths[1] is read without a check. Multispec is tried
// first, then SDSS, then LAMOST, so an image that fits two layouts goes to the earlier one.
bool readArchiveImage(fitsfile* file, std::size_t fileBytes, const std::vector<long long>& lengths,
                      SampleCollector& samples, Medium headerMedium, std::string& note,
                      std::string& error) {
  const bool multispec = isMultispecImage(file);
  double coeff0 = 0.0;
  double coeff1 = 0.0;
  const KeyRead read0 = readNumber(file, "COEFF0", coeff0);
  const KeyRead read1 = readNumber(file, "COEFF1", coeff1);
  // A key that is present but unusable still counts here, so that the user is told about COEFF0
  // and COEFF1 below instead of getting the general message on layouts.
  const bool sdss = read0 != KeyRead::Absent && read1 != KeyRead::Absent;
  const bool lamost = readText(file, "TELESCOP").rfind("lamost", 0) == 0 && lengths[1] == 5;
  const bool twoD = lengths.size() == 2;
  if ((multispec && lengths.size() <= 3) || (twoD && (sdss || lamost))) {
    if (!holdsImage(file, fileBytes, lengths, error)) return false;
    if (multispec) return readMultispec(file, lengths, samples, headerMedium, note, error);
    if (sdss) {
      // A step of 0 would put every pixel at the same wavelength.
      if (read0 == KeyRead::Bad || read1 == KeyRead::Bad || coeff1 == 0.0) {
        error = "COEFF0 and COEFF1 give no wavelengths";
        return false;
      }
      return readSdssSpSpec(file, lengths, coeff0, coeff1, samples, headerMedium, note, error);
    }
    return readLamostImage(file, lengths, samples, headerMedium, note, error);
  }
  // No layout matched: the message gives the shape found, such as "a 2-D image (NAXIS = 2: 4000 x
  // 2; 1 HDU)", beside the layouts that are read.
  int hdus = 0;
  int status = 0;
  fits_get_num_hdus(file, &hdus, &status);
  std::string shape;
  for (long long length : lengths) shape += (shape.empty() ? "" : " x ") + std::to_string(length);
  error = std::string(twoD ? "a 2-D image" : "a data cube") + " (NAXIS = " +
          std::to_string(lengths.size()) + ": " + shape + "; " + count(hdus, "HDU", "HDUs") +
          ") of no layout that is read (expected: one spectrum axis; an SDSS spSpec image with "
          "COEFF0 and COEFF1; a LAMOST image of 5 rows; an IRAF multispec image)";
  return false;
}
