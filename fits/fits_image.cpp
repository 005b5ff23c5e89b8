#include "fits/fits_image.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Pixel p (from 1) of an axis lies at crval + (p - crpix) * delta, in the axis's units; or, in
// the WCS "-LOG" form, at crval * exp(delta * (p - crpix) / crval).
struct LinearAxis {
  double crval;
  double crpix;
  double delta;
  bool wcsLogarithmic = false;

  // The wavelengths of `count` pixels (at most a piece of kChunkValues) from `firstPixel` on.
  void fill(long long firstPixel, double* into, std::size_t count) const {
    // Copies, so that the loops need not reload them after every store through `into`.
    const double value = crval;
    const double reference = crpix;
    const double step = delta;
    // Pixel numbers stay far below 2^53, so the sum of two of them in doubles is exact; the
    // index counted in an int converts in vectors.
    const double base = static_cast<double>(firstPixel);
    const int values = static_cast<int>(count);
    if (wcsLogarithmic) {
      for (int i = 0; i < values; ++i) {
        into[i] = value * std::exp(step * ((base + i) - reference) / value);
      }
    } else {
      for (int i = 0; i < values; ++i) into[i] = value + ((base + i) - reference) * step;
    }
  }
};

// The `count` pixels at `bytes`, big-endian IEEE floats, as the floats they hold: what CFITSIO
// gives for an unscaled float image read as floats, bit for bit. Moved byte by byte, a loop
// that vectorises.
void decodeFloats(const char* bytes, float* into, std::size_t count) {
  const auto* const from = reinterpret_cast<const unsigned char*>(bytes);
  auto* const to = reinterpret_cast<unsigned char*>(into);
  if constexpr (std::endian::native == std::endian::big) {
    std::memcpy(to, from, 4 * count);
  } else {
    for (std::size_t i = 0; i < 4 * count; i += 4) {
      to[i] = from[i + 3];
      to[i + 1] = from[i + 2];
      to[i + 2] = from[i + 1];
      to[i + 3] = from[i];
    }
  }
}

// The common image, float pixels on a linear axis of angstrom in air: adds the `count` pixels
// from `firstPixel` on in one pass that works out each wavelength as LinearAxis::fill does and
// pairs it with its flux, in `points` (room for `count`). Returns false when a pixel is not
// usable (a NaN, a wavelength beyond float range), leaving the run to the general collector;
// `more` is then not set.
bool addPlainRun(const LinearAxis& axis, long long firstPixel, const float* flux, std::size_t count,
                 SpectrumPoint* points, SampleCollector& samples, bool& more) {
  const double value = axis.crval;
  const double reference = axis.crpix;
  const double step = axis.delta;
  const double base = static_cast<double>(firstPixel);
  const int values = static_cast<int>(count);
  // Every rounded step of the sum is monotonic in the pixel, so the wavelengths lie between
  // those of the run's ends, and are all within float range when those two are.
  const double firstWave = value + ((base + 0) - reference) * step;
  const double lastWave = value + ((base + (values - 1)) - reference) * step;
  if (!SampleCollector::fitsFloat(firstWave) || !SampleCollector::fitsFloat(lastWave)) {
    return false;
  }
  int unusable = 0;
  for (int i = 0; i < values; ++i) {
    const float f = flux[i];
    unusable |= !(std::fabs(f) <= FLT_MAX);
    points[i] = {static_cast<float>(value + ((base + i) - reference) * step), f};
  }
  if (unusable != 0) return false;
  if (samples.detail != nullptr) samples.addDetailSamples(points, count);
  // A rising axis gives rising wavelengths, for the same reason.
  more = samples.addSamples(points, count, step > 0);
  return true;
}

// Log10 wavelengths stay below this in any unit; a larger CRVAL1 of a "-LOG" axis is a
// wavelength itself, written in the WCS form.
constexpr double kLargestLogWavelength = 38.0;

// Whether a CTYPE1 value (as readText gives it) names an axis that is read.
bool isWavelengthType(const std::string& ctype) {
  // "angstrom": the ESO HARPS pipeline's 1-D spectra name the unit for the type.
  return ctype.empty() || ctype == "linear" || ctype == "wave" || ctype == "awav" ||
         ctype == "wavelength" || ctype == "lambda" || ctype == "angstrom" || ctype == "wave-log" ||
         ctype == "awav-log";
}

// The axis type of a 1-D image: CTYPE1, or where the header gives it more than once with
// different values, the first that is read (`note` then says so).
std::string imageAxisType(fitsfile* file, std::string& note) {
  const std::vector<std::string> types = readTexts(file, "CTYPE1");
  if (types.empty()) return readText(file, "CTYPE1");
  if (std::all_of(types.begin(), types.end(),
                  [&](const std::string& t) { return t == types[0]; })) {
    return types[0];
  }
  const auto taken = std::find_if(types.begin(), types.end(), isWavelengthType);
  const std::string ctype = taken == types.end() ? types[0] : *taken;
  std::string listed;
  for (const std::string& type : types) listed += (listed.empty() ? "'" : ", '") + type + "'";
  note = "CTYPE1 is given " + std::to_string(types.size()) + " times (" + listed + "): '" + ctype +
         "' was taken";
  return ctype;
}

// Reads the dispersion keywords of a 1-D image. Returns false with a reason.
bool readImageAxis(fitsfile* file, LinearAxis& axis, SampleCollector& samples, Medium headerMedium,
                   std::string& note, std::string& error) {
  const std::string ctype = imageAxisType(file, note);
  const bool logType = ctype == "wave-log" || ctype == "awav-log";
  if (!isWavelengthType(ctype)) {
    error = "no wavelength axis (CTYPE1 is '" + ctype + "')";
    return false;
  }
  const auto fail = [&error](const char* name, KeyRead read) {
    error = read == KeyRead::Bad ? std::string(name) + " is not a finite number"
                                 : std::string("no wavelength axis (no ") + name + ")";
    return false;
  };
  KeyRead read = readNumber(file, "CRVAL1", axis.crval);
  if (read != KeyRead::Present) return fail("CRVAL1", read);
  const char* deltaName = "CDELT1";
  read = readNumber(file, deltaName, axis.delta);
  if (read == KeyRead::Absent) {
    deltaName = "CD1_1";
    read = readNumber(file, deltaName, axis.delta);
  }
  if (read == KeyRead::Absent) return fail("CDELT1 or CD1_1", read);
  if (read == KeyRead::Bad) return fail(deltaName, read);
  if (axis.delta == 0.0) {
    error = std::string("no wavelength axis (") + deltaName + " is 0)";
    return false;
  }
  read = readNumber(file, "CRPIX1", axis.crpix);
  if (read == KeyRead::Bad) return fail("CRPIX1", read);
  if (read == KeyRead::Absent) axis.crpix = 1.0;

  double dcFlag = 0.0;
  read = readNumber(file, "DC-FLAG", dcFlag);
  if (read == KeyRead::Bad || (read == KeyRead::Present && dcFlag != 0.0 && dcFlag != 1.0)) {
    error = dcFlag == -1.0 ? "no wavelength axis (DC-FLAG is -1)" : "DC-FLAG is neither 0 nor 1";
    return false;
  }
  axis.wcsLogarithmic = logType && dcFlag != 1.0 && axis.crval > kLargestLogWavelength;
  samples.logarithmic = (logType || dcFlag == 1.0) && !axis.wcsLogarithmic;
  const std::string unit = readText(file, "CUNIT1");
  samples.angstromPerUnit = angstromPerUnit(unit);
  if (samples.angstromPerUnit == 0.0) {
    error = "unknown wavelength unit '" + unit + "'";
    return false;
  }
  const Medium byType =
      ctype.rfind("wave", 0) == 0 && ctype != "wavelength" ? Medium::Vacuum : Medium::Air;
  samples.vacuum = resolvedMedium(file, headerMedium, byType) == Medium::Vacuum;
  return true;
}

}  // namespace

bool readImage(fitsfile* file, std::string_view content, long long count, SampleCollector& samples,
               Medium headerMedium, std::string& note, std::string& error, long long firstElement,
               long long sigmaElement) {
  const std::size_t fileBytes = content.size();
  LinearAxis axis;
  if (!readImageAxis(file, axis, samples, headerMedium, note, error)) return false;
  int bitpix = 0;
  int status = 0;
  fits_get_img_type(file, &bitpix, &status);
  const long long pixelBytes = std::abs(bitpix) / 8;
  if (status != 0 || count > std::numeric_limits<long long>::max() / std::max(pixelBytes, 1LL) ||
      !holdsData(file, fileBytes, (firstElement + count) * pixelBytes, error)) {
    if (error.empty()) error = statusReason(status);
    return false;
  }
  // Floats without scaling are read as floats: the same values, without a conversion, and a
  // NaN (their only blank) is left out by the collector like any value that is not finite.
  double scale = 1.0;
  double zero = 0.0;
  const bool plainFloats = bitpix == FLOAT_IMG &&
                           readNumber(file, "BSCALE", scale) != KeyRead::Bad && scale == 1.0 &&
                           readNumber(file, "BZERO", zero) != KeyRead::Bad && zero == 0.0;
  // Where the pixels start in the file, which holds them all (holdsData).
  long long headerStart = 0;
  long long dataStart = 0;
  long long dataEnd = 0;
  int addressStatus = 0;
  fits_get_hduaddrll(file, &headerStart, &dataStart, &dataEnd, &addressStatus);
  // Straight from the bytes only where no noise band is read beside them: that pass reads the
  // flux alone.
  const bool plainAngstrom = plainFloats && !axis.wcsLogarithmic && !samples.logarithmic &&
                             samples.angstromPerUnit == 1.0 && !samples.vacuum &&
                             addressStatus == 0 &&
                             !(samples.detail != nullptr && sigmaElement >= 0);
  const char* const pixels = content.data() + dataStart + 4 * firstElement;
  // Room for every sample at once, so that the samples are never moved to grow it.
  samples.out.reserve(samples.out.size() + std::min(static_cast<std::size_t>(count), samples.max));
  if (samples.detail != nullptr) {
    const std::size_t room = samples.detail->leftOut.size() + static_cast<std::size_t>(count);
    samples.detail->wavelength.reserve(room);
    samples.detail->flux.reserve(room);
    samples.detail->leftOut.reserve(room);
  }
  // Buffers left unset: every value is written before it is read.
  const auto floats = std::make_unique_for_overwrite<float[]>(plainFloats ? kChunkValues : 0);
  const auto points =
      std::make_unique_for_overwrite<SpectrumPoint[]>(plainAngstrom ? kChunkValues : 0);
  std::vector<double> flux(plainFloats ? 0 : kChunkValues);
  std::vector<char> blank(plainFloats ? 0 : kChunkValues);
  const bool withSigma = samples.detail != nullptr && sigmaElement >= 0;
  std::vector<double> sigma(withSigma ? kChunkValues : 0);
  std::vector<char> sigmaBlank(withSigma ? kChunkValues : 0);
  for (long long first = 0; first < count; first += kChunkValues) {
    const long long n = std::min(kChunkValues, count - first);
    int anyBlank = 0;
    int status = 0;
    bool more = true;
    if (plainAngstrom) {
      // Read straight from the file's bytes, sparing CFITSIO's copy of them.
      decodeFloats(pixels + 4 * first, floats.get(), static_cast<std::size_t>(n));
      if (addPlainRun(axis, first + 1, floats.get(), static_cast<std::size_t>(n), points.get(),
                      samples, more)) {
        if (!more) return true;
        continue;
      }
    } else if (plainFloats) {
      fits_read_img(file, TFLOAT, firstElement + first + 1, n, nullptr, floats.get(), &anyBlank,
                    &status);
    } else {
      fits_read_imgnull(file, TDOUBLE, firstElement + first + 1, n, flux.data(), blank.data(),
                        &anyBlank, &status);
      if (anyBlank) blanksToNan(flux.data(), blank.data(), n);
    }
    if (withSigma) {
      fits_read_imgnull(file, TDOUBLE, sigmaElement + first + 1, n, sigma.data(), sigmaBlank.data(),
                        &anyBlank, &status);
      for (long long i = 0; i < n; ++i) sigma[i] = sigmaOfError(sigma[i], sigmaBlank[i]);
    }
    if (status != 0) {
      error = statusReason(status);
      return false;
    }
    const auto fill = [&axis, first](double* into, std::size_t values) {
      axis.fill(first + 1, into, values);
    };
    const double* const sigmas = withSigma ? sigma.data() : nullptr;
    more = plainFloats ? samples.addRun(n, fill, floats.get(), nullptr, sigmas)
                       : samples.addRun(n, fill, flux.data(), blank.data(), sigmas);
    if (!more) return true;
  }
  return true;
}

long long imagePixels(fitsfile* file, std::vector<long long>& lengths, std::string& error) {
  int status = 0;
  int axes = 0;
  fits_get_img_dim(file, &axes, &status);
  lengths.assign(static_cast<std::size_t>(std::clamp(axes, 0, 999)), 0);
  if (status == 0 && axes > 0) {
    fits_get_img_sizell(file, static_cast<int>(lengths.size()), lengths.data(), &status);
  }
  if (status != 0) {
    error = statusReason(status);
    return -1;
  }
  if (axes == 0) return 0;
  int longAxes = 0;
  for (long long length : lengths) {
    if (length == 0) return 0;
    if (length > 1) ++longAxes;
  }
  if (longAxes > 1 || (longAxes == 1 && lengths[0] == 1)) {
    // Trailing axes of length 1 say nothing of the layout.
    while (lengths.size() > 2 && lengths.back() == 1) lengths.pop_back();
    return -2;
  }
  return lengths[0];
}
