#include "fits/fits_archive_image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "fits/fits_hdu_move.h"
#include "fits/fits_image.h"
#include "fits/iraf_multispec.h"
#include "fits/reader_notes.h"
#include "fits/sdss_pixel_mask.h"

namespace {

// The rows of one piece of the image: values and blank flags, one vector per row read.
struct RowPieces {
  std::vector<std::vector<double>> values;
  std::vector<std::vector<char>> blank;
};

// Reads `pixels` values from each of the rows that start at element `offsets[r]` (from 0) of the
// image, a piece at a time, and hands each piece to `use(first, n, pieces)` until it returns
// false (the samples are complete).
template <class Use>
bool readRowPieces(fitsfile* file, const std::vector<long long>& offsets, long long pixels, Use use,
                   std::string& error) {
  RowPieces pieces{
      std::vector<std::vector<double>>(offsets.size(), std::vector<double>(kChunkValues)),
      std::vector<std::vector<char>>(offsets.size(), std::vector<char>(kChunkValues))};
  for (long long first = 0; first < pixels; first += kChunkValues) {
    const long long n = std::min(kChunkValues, pixels - first);
    for (std::size_t r = 0; r < offsets.size(); ++r) {
      int anyBlank = 0;
      int status = 0;
      fits_read_imgnull(file, TDOUBLE, offsets[r] + first + 1, n, pieces.values[r].data(),
                        pieces.blank[r].data(), &anyBlank, &status);
      if (status != 0) {
        error = statusReason(status);
        return false;
      }
      if (anyBlank) blanksToNan(pieces.values[r].data(), pieces.blank[r].data(), n);
    }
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
  for (long long length : lengths) bytes *= length;
  return holdsData(file, fileBytes, bytes, error);
}

// The fibre, aperture or band a FitsReadOptions field chooses: 0 takes the first.
int chosenOrFirst(int choice) {
  return choice == 0 ? 1 : choice;
}

std::string count(long long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The left-out pixels' note to follow another, "; " first; empty for none.
std::string leftOut(long long pixels, const char* why) {
  return pixels == 0 ? std::string() : "; " + leftOutNote(pixels, why);
}

// Log-linear wavelengths as SDSS and LAMOST give them: log10 of pixel i's (from 0) is
// coeff0 + coeff1 i.
struct LogLinear {
  double coeff0;  // log10 of the first pixel's wavelength in angstrom
  double coeff1;  // the step of log10 wavelength per pixel
};

// Writes the log10 wavelengths of `values` pixels from pixel `first` into `into`.
void fillLogLinear(const LogLinear& axis, long long first, double* into, std::size_t values) {
  for (std::size_t i = 0; i < values; ++i) {
    into[i] = axis.coeff0 + axis.coeff1 * static_cast<double>(first + static_cast<long long>(i));
  }
}

// SDSS spSpec (DR1-DR7): row 1 the spectrum, row 2 the continuum-subtracted spectrum, row 3 the
// noise (0 marks a bad pixel), row 4 the pixel mask (sdssPixelUnusable); wavelengths
// 10^(COEFF0 + COEFF1 i), i from 0, in vacuum.
bool readSdssSpSpec(fitsfile* file, const std::vector<long long>& lengths, const LogLinear& axis,
                    SampleCollector& samples, Medium headerMedium, std::string& note,
                    std::string& error) {
  samples.logarithmic = true;
  samples.angstromPerUnit = 1.0;
  samples.vacuum = resolvedMedium(file, headerMedium, Medium::Vacuum) == Medium::Vacuum;
  const long long rows = lengths[1];
  const bool hasNoise = rows >= 3;
  const bool hasMask = rows >= 4;
  std::vector<long long> offsets{0};
  if (hasNoise) offsets.push_back(2 * lengths[0]);
  if (hasMask) offsets.push_back(3 * lengths[0]);
  long long bad = 0;
  long long masked = 0;
  std::vector<char> skip(kChunkValues);
  // The noise row is the 1-sigma error; a 0 there marks a pixel without a measurement, whose
  // error is then unknown (NaN), not 0.
  const bool withSigma = hasNoise && samples.detail != nullptr;
  std::vector<double> sigma(withSigma ? kChunkValues : 0);
  const auto use = [&](long long first, long long n, const RowPieces& pieces) {
    for (long long i = 0; i < n && withSigma; ++i) {
      const double noise = pieces.values[1][i];
      sigma[i] = !pieces.blank[1][i] && noise > 0.0 ? noise : std::nan("");
    }
    for (long long i = 0; i < n; ++i) {
      const bool badNoise = hasNoise && !pieces.blank[1][i] && pieces.values[1][i] == 0.0;
      const bool unusable =
          hasMask && (pieces.blank[2][i] || sdssPixelUnusable(pieces.values[2][i]));
      bad += badNoise && !pieces.blank[0][i];
      masked += unusable && !badNoise && !pieces.blank[0][i];
      skip[i] = pieces.blank[0][i] || (hasNoise && pieces.blank[1][i]) || badNoise || unusable;
    }
    const auto fill = [&axis, first](double* into, std::size_t values) {
      fillLogLinear(axis, first, into, values);
    };
    return samples.addRun(n, fill, pieces.values[0].data(), skip.data(),
                          withSigma ? sigma.data() : nullptr);
  };
  if (!readRowPieces(file, offsets, lengths[0], use, error)) return false;
  note = "an SDSS spSpec image: row 1 of " + std::to_string(rows) + ", the spectrum, was read" +
         leftOut(bad, "of noise 0") + leftOut(masked, "masked as unusable (row 4)");
  return true;
}

// Whether row 3 of a LAMOST image of `row` pixels holds wavelengths: finite, rising and within
// the angstrom of any spectrum (pilot and DR1 files hold a continuum-normalised flux there).
bool rowThreeHoldsWavelengths(fitsfile* file, long long row, std::string& error, bool& holds) {
  constexpr double kShortestAngstrom = 1000.0;
  constexpr double kLongestAngstrom = 100000.0;
  holds = true;
  double previous = -HUGE_VAL;
  const auto look = [&](long long, long long n, const RowPieces& pieces) {
    for (long long i = 0; i < n && holds; ++i) {
      const double value = pieces.values[0][i];
      holds = !pieces.blank[0][i] && value > previous && value >= kShortestAngstrom &&
              value <= kLongestAngstrom;
      previous = value;
    }
    return holds;
  };
  return readRowPieces(file, {2 * row}, row, look, error);
}

// LAMOST DR1-DR7 low resolution: rows flux, inverse variance, wavelength (in pilot and DR1
// files a normalised flux instead), and-mask, or-mask; vacuum wavelengths, also given as
// 10^(COEFF0 + COEFF1 i), i from 0, where `coefficients` holds them.
bool readLamostImage(fitsfile* file, const std::vector<long long>& lengths,
                     const LogLinear* coefficients, SampleCollector& samples, Medium headerMedium,
                     std::string& note, std::string& error) {
  const long long row = lengths[0];
  bool rowThree = false;
  if (!rowThreeHoldsWavelengths(file, row, error, rowThree)) return false;
  if (!rowThree && coefficients == nullptr) {
    error =
        "a LAMOST image whose row 3 holds no wavelengths (they do not rise within 1000-100000 "
        "A) and whose header gives no COEFF0 and COEFF1";
    return false;
  }
  samples.logarithmic = !rowThree;
  samples.angstromPerUnit = 1.0;
  samples.vacuum = resolvedMedium(file, headerMedium, Medium::Vacuum) == Medium::Vacuum;
  const std::vector<long long> offsets{0, row, 2 * row, 3 * row};
  long long bad = 0;
  std::vector<char> skip(kChunkValues);
  const bool withSigma = samples.detail != nullptr;
  std::vector<double> sigma(withSigma ? kChunkValues : 0);
  const auto use = [&](long long first, long long n, const RowPieces& pieces) {
    for (long long i = 0; i < n && withSigma; ++i) {
      sigma[i] = sigmaOfInverseVariance(pieces.values[1][i], pieces.blank[1][i]);
    }
    for (long long i = 0; i < n; ++i) {
      const bool blank = pieces.blank[0][i] || (rowThree && pieces.blank[2][i]);
      const bool masked = pieces.blank[1][i] || pieces.values[1][i] == 0.0 || pieces.blank[3][i] ||
                          pieces.values[3][i] != 0.0;
      bad += masked && !blank;
      skip[i] = blank || masked;
    }
    const auto fill = [&](double* into, std::size_t values) {
      if (rowThree) {
        std::copy_n(pieces.values[2].data(), values, into);
      } else {
        fillLogLinear(*coefficients, first, into, values);
      }
    };
    return samples.addRun(n, fill, pieces.values[0].data(), skip.data(),
                          withSigma ? sigma.data() : nullptr);
  };
  if (!readRowPieces(file, offsets, row, use, error)) return false;
  note = std::string("a LAMOST DR1-DR7 image: row 1 of 5, the flux, was read at the wavelengths ") +
         (rowThree ? "of row 3" : "of COEFF0 and COEFF1 (row 3 holds no wavelengths)") +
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
    if (status != 0) break;
    std::string piece(value);
    piece.resize(std::max<std::size_t>(piece.size(), 68), ' ');
    joined += piece;
  }
  return joined;
}

// Where line `aperture` of band `band` (both from 1; 0 takes 1) starts in an image of `lengths`
// (pixels, lines, bands), as an element from 0; -1 with a reason when the image holds no such
// line or band.
long long lineStart(const std::vector<long long>& lengths, int aperture, int band,
                    std::string& error) {
  const long long lines = lengths[1];
  const long long bands = lengths.size() > 2 ? lengths[2] : 1;
  const long long line = chosenOrFirst(aperture);
  const long long layer = chosenOrFirst(band);
  if (line < 1 || line > lines) {
    error = "aperture " + std::to_string(line) + " was asked for; the image holds " +
            count(lines, "aperture", "apertures");
    return -1;
  }
  if (layer < 1 || layer > bands) {
    error = "band " + std::to_string(layer) + " was asked for; the image holds " +
            count(bands, "band", "bands");
    return -1;
  }
  return ((layer - 1) * lines + (line - 1)) * lengths[0];
}

// What an IRAF image of `lengths` says of the line read: aperture `aperture` and band `band`
// (0 takes 1) of how many; empty for an image of one line. `kind` names the format.
std::string lineNote(const std::vector<long long>& lengths, int aperture, int band,
                     const char* kind) {
  const long long lines = lengths[1];
  const long long bands = lengths.size() > 2 ? lengths[2] : 1;
  const std::string line = std::to_string(chosenOrFirst(aperture));
  const int layer = chosenOrFirst(band);
  if (bands > 1) {
    return std::string("an IRAF apall image") +
           (std::string(kind) == "multispec" ? "" : " (equispec)") + " of " +
           count(lines, "aperture", "apertures") + " and " + count(bands, "band", "bands") +
           ": aperture " + line + ", band " + std::to_string(layer) +
           (layer == 1 ? " (the optimal extraction)" : "") + ", was read";
  }
  if (lines > 1) {
    return std::string("an IRAF ") + kind + " image of " + count(lines, "aperture", "apertures") +
           ": aperture " + line + " was read";
  }
  return {};
}

// Where the noise of the line read starts in an IRAF apall image of `lengths` (as lineStart
// gives it, from line start `start`): band 4, where the header names it the sigma, is the
// 1-sigma error of the optimal extraction, band 1, and of no other band; -1 where there is none.
long long sigmaLineStart(fitsfile* file, const std::vector<long long>& lengths, int band,
                         long long start) {
  constexpr long long kSigmaBand = 4;
  const bool optimal = chosenOrFirst(band) == 1;
  if (lengths.size() < 3 || lengths[2] < kSigmaBand || !optimal ||
      readText(file, "BANDID4").rfind("sigma", 0) != 0) {
    return -1;
  }
  return start + (kSigmaBand - 1) * lengths[1] * lengths[0];
}

// IRAF multispec (2-D, one spectrum per line) and the 3-D apall output (bands: 1 the optimal
// extraction, 2 the simple one, 3 the sky, 4 the noise): the chosen line and band, each 1
// unless chosen, read by the line's own dispersion (WAT2 specN).
bool readMultispec(fitsfile* file, const std::vector<long long>& lengths,
                   const FitsReadOptions& options, SampleCollector& samples, Medium headerMedium,
                   std::string& note, std::string& error) {
  const long long start = lineStart(lengths, options.aperture, options.band, error);
  if (start < 0) return false;
  const int line = chosenOrFirst(options.aperture);
  MultispecDispersion dispersion{};
  const std::string attribute = multispecAttribute(joinedWat2(file), line);
  if (attribute.empty()) {
    error =
        "no wavelength axis (a multispec image without WAT2 'spec" + std::to_string(line) + "')";
    return false;
  }
  if (!parseMultispec(attribute, dispersion, error)) return false;
  const std::string wat1 = readText(file, "WAT1_001");
  samples.logarithmic = false;
  samples.angstromPerUnit = wat1.find("units=nanometers") != std::string::npos ? 10.0 : 1.0;
  samples.vacuum = resolvedMedium(file, headerMedium, Medium::Air) == Medium::Vacuum;
  const long long pixels =
      dispersion.pixels > 0 ? std::min(dispersion.pixels, lengths[0]) : lengths[0];
  const long long sigmaStart =
      samples.detail != nullptr ? sigmaLineStart(file, lengths, options.band, start) : -1;
  std::vector<double> sigma(sigmaStart >= 0 ? kChunkValues : 0);
  const auto use = [&](long long first, long long n, const RowPieces& pieces) {
    for (long long i = 0; i < n && sigmaStart >= 0; ++i) {
      sigma[i] = sigmaOfError(pieces.values[1][i], pieces.blank[1][i]);
    }
    const auto fill = [&dispersion, first](double* into, std::size_t values) {
      for (std::size_t i = 0; i < values; ++i) {
        const double pixel = static_cast<double>(first + static_cast<long long>(i) + 1);
        into[i] = multispecWavelength(dispersion, pixel);
      }
    };
    return samples.addRun(n, fill, pieces.values[0].data(), pieces.blank[0].data(),
                          sigmaStart >= 0 ? sigma.data() : nullptr);
  };
  std::vector<long long> offsets{start};
  if (sigmaStart >= 0) offsets.push_back(sigmaStart);
  if (!readRowPieces(file, offsets, pixels, use, error)) return false;
  note = lineNote(lengths, options.aperture, options.band, "multispec");
  return true;
}

// IRAF equispec (2-D, one spectrum per line, and the 3-D apall output), whose lines share the
// linear or log-linear axis of CRVAL1, CDELT1 or CD1_1, CRPIX1 and DC-FLAG: the chosen line and
// band, each 1 unless chosen.
bool readEquispec(fitsfile* file, std::string_view content, const std::vector<long long>& lengths,
                  const FitsReadOptions& options, SampleCollector& samples, Medium headerMedium,
                  std::string& note, std::string& error) {
  const long long start = lineStart(lengths, options.aperture, options.band, error);
  if (start < 0) return false;
  std::string axisNote;
  const long long sigmaStart =
      samples.detail != nullptr ? sigmaLineStart(file, lengths, options.band, start) : -1;
  if (!readImage(file, content, lengths[0], samples, headerMedium, axisNote, error, start,
                 sigmaStart)) {
    return false;
  }
  note = lineNote(lengths, options.aperture, options.band, "equispec");
  note = joinedNotes(note, axisNote);
  return true;
}

// The shape of the image in the current HDU, as imagePixels gives it; empty when it is none.
std::vector<long long> imageShape(fitsfile* file) {
  std::vector<long long> lengths;
  std::string ignored;
  int type = 0;
  int status = 0;
  fits_get_hdu_type(file, &type, &status);
  if (status != 0 || type != IMAGE_HDU || imagePixels(file, lengths, ignored) != -2) return {};
  return lengths;
}

// SDSS spPlate (one image line per fibre): the chosen fibre (1 unless chosen), its inverse
// variance (0 marks a bad pixel) and and-mask (sdssPixelUnusable) from the next two HDUs where
// they are images of the same shape; wavelengths 10^(COEFF0 + COEFF1 i), i from 0, in vacuum.
bool readSdssSpPlate(fitsfile* file, std::string_view content,
                     const std::vector<long long>& lengths, const LogLinear& axis,
                     const FitsReadOptions& options, SampleCollector& samples, Medium headerMedium,
                     std::string& note, std::string& error) {
  const long long fibres = lengths[1];
  const long long fibre = chosenOrFirst(options.fiber);
  if (fibre < 1 || fibre > fibres) {
    error = "fibre " + std::to_string(fibre) + " was asked for; the plate holds " +
            count(fibres, "fibre", "fibres");
    return false;
  }
  double plate = 0.0;
  const bool named = readNumber(file, "PLATEID", plate) == KeyRead::Present;
  samples.logarithmic = true;
  samples.angstromPerUnit = 1.0;
  samples.vacuum = resolvedMedium(file, headerMedium, Medium::Vacuum) == Medium::Vacuum;
  int primary = 0;
  fits_get_hdu_num(file, &primary);
  // The weights' HDUs, where they follow with the same shape: 0 for none.
  int weightHdus[2] = {0, 0};
  std::string why;
  for (int& hdu : weightHdus) {
    if (!moveToNextHdu(file, content, why)) break;
    if (imageShape(file) != lengths || !holdsImage(file, content.size(), lengths, why)) break;
    fits_get_hdu_num(file, &hdu);
  }
  fits_clear_errmsg();
  const long long start = (fibre - 1) * lengths[0];
  std::vector<double> flux(kChunkValues);
  std::vector<double> weight(kChunkValues);
  std::vector<char> blank(kChunkValues);
  std::vector<char> weightBlank(kChunkValues);
  const bool withSigma = samples.detail != nullptr && weightHdus[0] != 0;
  std::vector<double> sigma(withSigma ? kChunkValues : 0);
  long long bad = 0;
  bool more = true;
  for (long long first = 0; first < lengths[0] && more; first += kChunkValues) {
    const long long n = std::min(kChunkValues, lengths[0] - first);
    int type = 0;
    int anyBlank = 0;
    int status = 0;
    fits_movabs_hdu(file, primary, &type, &status);
    fits_read_imgnull(file, TDOUBLE, start + first + 1, n, flux.data(), blank.data(), &anyBlank,
                      &status);
    if (anyBlank) blanksToNan(flux.data(), blank.data(), n);
    for (int w = 0; w < 2 && weightHdus[w] != 0 && status == 0; ++w) {
      fits_movabs_hdu(file, weightHdus[w], &type, &status);
      fits_read_imgnull(file, TDOUBLE, start + first + 1, n, weight.data(), weightBlank.data(),
                        &anyBlank, &status);
      for (long long i = 0; i < n && w == 0 && withSigma; ++i) {
        sigma[i] = sigmaOfInverseVariance(weight[i], weightBlank[i]);
      }
      for (long long i = 0; i < n; ++i) {
        if (blank[i]) continue;
        const bool unusable =
            weightBlank[i] || (w == 0 ? weight[i] == 0.0 : sdssPixelUnusable(weight[i]));
        bad += unusable;
        blank[i] = unusable;
      }
    }
    if (status != 0) {
      error = statusReason(status);
      return false;
    }
    const auto fill = [&axis, first](double* into, std::size_t values) {
      fillLogLinear(axis, first, into, values);
    };
    more = samples.addRun(n, fill, flux.data(), blank.data(), withSigma ? sigma.data() : nullptr);
  }
  note = "an SDSS spPlate image" +
         (named ? " of plate " + std::to_string(static_cast<long long>(plate)) : std::string()) +
         " holding " + count(fibres, "fibre", "fibres") + ": fibre " + std::to_string(fibre) +
         " was read" + leftOut(bad, "of inverse variance 0 or masked as unusable");
  return true;
}

// The number of HDUs of the file, counted through the header guard: up to the first whose header
// it refuses. The current HDU stays current.
int guardedHduCount(fitsfile* file, std::string_view content) {
  int current = 0;
  fits_get_hdu_num(file, &current);
  int hdus = current;
  std::string refused;
  while (moveToNextHdu(file, content, refused)) ++hdus;
  returnToHdu(file, current);
  return hdus;
}

}  // namespace

bool isMultispecImage(fitsfile* file) {
  return readText(file, "CTYPE1") == "multispe" ||
         readText(file, "WAT0_001").find("system=multispec") != std::string::npos;
}

bool readArchiveImage(fitsfile* file, std::string_view content,
                      const std::vector<long long>& lengths, const FitsReadOptions& options,
                      SampleCollector& samples, Medium headerMedium, std::string& note,
                      std::string& error) {
  const std::size_t fileBytes = content.size();
  const bool multispec = isMultispecImage(file);
  const bool equispec = readText(file, "WAT0_001").find("system=equispec") != std::string::npos;
  double coeff0 = 0.0;
  double coeff1 = 0.0;
  const KeyRead read0 = readNumber(file, "COEFF0", coeff0);
  const KeyRead read1 = readNumber(file, "COEFF1", coeff1);
  const bool coefficients = read0 != KeyRead::Absent && read1 != KeyRead::Absent;
  const bool usableCoefficients =
      read0 == KeyRead::Present && read1 == KeyRead::Present && coeff1 != 0.0;
  const LogLinear axis{coeff0, coeff1};
  const bool lamost = readText(file, "TELESCOP").rfind("lamost", 0) == 0 && lengths[1] == 5;
  const bool twoD = lengths.size() == 2;
  if (((multispec || equispec) && lengths.size() <= 3) || (twoD && (coefficients || lamost))) {
    if (!holdsImage(file, fileBytes, lengths, error)) return false;
    if (multispec) return readMultispec(file, lengths, options, samples, headerMedium, note, error);
    if (equispec) {
      return readEquispec(file, content, lengths, options, samples, headerMedium, note, error);
    }
    // LAMOST images carry COEFF0 and COEFF1 too: they are told by their telescope first.
    if (lamost) {
      return readLamostImage(file, lengths, usableCoefficients ? &axis : nullptr, samples,
                             headerMedium, note, error);
    }
    if (!usableCoefficients) {
      error = "COEFF0 and COEFF1 give no wavelengths";
      return false;
    }
    // A spSpec image names its one fibre; an spPlate, which holds a line for each, does not.
    double fibre = 0.0;
    if (readNumber(file, "FIBERID", fibre) == KeyRead::Absent) {
      return readSdssSpPlate(file, content, lengths, axis, options, samples, headerMedium, note,
                             error);
    }
    return readSdssSpSpec(file, lengths, axis, samples, headerMedium, note, error);
  }
  const int hdus = guardedHduCount(file, content);
  std::string shape;
  for (long long length : lengths) shape += (shape.empty() ? "" : " x ") + std::to_string(length);
  error = std::string(twoD ? "a 2-D image" : "a data cube") +
          " (NAXIS = " + std::to_string(lengths.size()) + ": " + shape + "; " +
          count(hdus, "HDU", "HDUs") +
          ") of no layout that is read (expected: one spectrum axis; an SDSS spSpec image with "
          "COEFF0 and COEFF1; a LAMOST image of 5 rows; an IRAF multispec image)";
  return false;
}
