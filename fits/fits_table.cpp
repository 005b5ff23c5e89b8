#include "fits/fits_table.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "fits/sdss_pixel_mask.h"

namespace {

// The bytes of the current table's rows (NAXIS1 by NAXIS2), or -1 when they overflow.
long long tableBytes(fitsfile* file) {
  long long rowBytes = 0;
  long long rows = 0;
  int status = 0;
  fits_read_key(file, TLONGLONG, "NAXIS1", &rowBytes, nullptr, &status);
  fits_read_key(file, TLONGLONG, "NAXIS2", &rows, nullptr, &status);
  if (status != 0 || rowBytes < 0 || rows < 0) return -1;
  if (rows > 0 && rowBytes > std::numeric_limits<long long>::max() / rows) return -1;
  return rowBytes * rows;
}

bool isNumericColumn(int typecode) {
  switch (typecode) {
    case TBYTE:
    case TSBYTE:
    case TSHORT:
    case TUSHORT:
    case TINT:
    case TUINT:
    case TLONG:
    case TULONG:
    case TLONGLONG:
    case TULONGLONG:
    case TFLOAT:
    case TDOUBLE:
      return true;
    default:
      return false;  // text, logical, bits, complex, and variable-length arrays (negative codes)
  }
}

struct TableColumn {
  int number = 0;  // from 1; 0: none
  std::string name;
  long long repeat = 0;
};

// A column name as FITS files write them, in capitals.
std::string upper(std::string name) {
  for (char& c : name) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return name;
}

}  // namespace

bool readTable(fitsfile* file, std::size_t fileBytes, SampleCollector& samples, Medium headerMedium,
               std::string& note, std::string& error) {
  if (!holdsData(file, fileBytes, tableBytes(file), error)) return false;
  int status = 0;
  int columns = 0;
  long long rows = 0;
  fits_get_num_cols(file, &columns, &status);
  fits_get_num_rowsll(file, &rows, &status);
  if (status != 0) {
    error = statusReason(status);
    return false;
  }
  TableColumn wave;
  TableColumn flux;
  TableColumn mask;
  TableColumn inverseVariance;
  TableColumn sigma;      // the flux's 1-sigma error, as ESO's Phase 3 tables give it
  bool sdssMask = false;  // the mask is SDSS's and_mask, whose bits only some leave a pixel out
  std::vector<TableColumn> numeric;
  std::vector<std::string> names;  // of every column, as written
  for (int c = 1; c <= columns; ++c) {
    int typecode = 0;
    long long repeat = 0;
    long long width = 0;
    fits_get_coltypell(file, c, &typecode, &repeat, &width, &status);
    if (status != 0) {
      error = statusReason(status);
      return false;
    }
    const std::string ttype = "TTYPE" + std::to_string(c);
    names.push_back(readText(file, ttype.c_str()));
    if (!isNumericColumn(typecode) || repeat < 1) continue;
    const TableColumn column{c, names.back(), repeat};
    const std::string& name = column.name;
    const bool isWave =
        name == "wave" || name == "wavelength" || name == "lambda" || name == "loglam";
    if (isWave && wave.number == 0) {
      wave = column;
    } else if ((name == "flux" || name == "flux_density") && flux.number == 0) {
      flux = column;
    } else if ((name == "qual" || name == "andmask" || name == "and_mask") && mask.number == 0) {
      mask = column;
      sdssMask = name == "and_mask";
    } else if (name == "ivar" && inverseVariance.number == 0) {
      inverseVariance = column;
    } else if ((name == "err" || name == "error" || name == "sigma") && sigma.number == 0) {
      sigma = column;
    }
    numeric.push_back(column);
  }
  std::string found;
  for (const std::string& name : names) found += (found.empty() ? "" : ", ") + upper(name);
  found = found.empty() ? "; the table has no columns" : "; the table's columns: " + found;
  if (wave.number == 0) {
    error = "no wavelength column (WAVE, WAVELENGTH, LAMBDA or LOGLAM)" + found;
    return false;
  }
  if (flux.number == 0 && columns == 2 && numeric.size() == 2) {
    flux = numeric[0].number == wave.number ? numeric[1] : numeric[0];
  }
  if (flux.number == 0) {
    error = "no flux column (FLUX or FLUX_DENSITY)" + found;
    return false;
  }
  // A mask or inverse variance of another shape belongs to something else.
  if (mask.repeat != flux.repeat) mask = TableColumn{};
  if (inverseVariance.repeat != flux.repeat) inverseVariance = TableColumn{};
  if (sigma.repeat != flux.repeat) sigma = TableColumn{};
  if (wave.repeat != flux.repeat) {
    error = "the wavelength and flux columns differ in length";
    return false;
  }
  if (wave.repeat > 1 && rows > 1) {
    error = "the table holds " + std::to_string(rows) + " spectra (rows of arrays), not one";
    return false;
  }
  const long long repeat = wave.repeat;
  const long long count = repeat > 1 ? repeat : rows;

  const bool logLambda = wave.name == "loglam";
  samples.logarithmic = logLambda;
  const std::string unit =
      logLambda ? std::string() : readText(file, ("TUNIT" + std::to_string(wave.number)).c_str());
  samples.angstromPerUnit = angstromPerUnit(unit);
  if (samples.angstromPerUnit == 0.0) {
    error = "unknown wavelength unit '" + unit + "'";
    return false;
  }
  // Tables of log10 wavelengths come from surveys that work in vacuum.
  const Medium byLayout = logLambda ? Medium::Vacuum : Medium::Air;
  samples.vacuum = resolvedMedium(file, headerMedium, byLayout) == Medium::Vacuum;

  std::vector<double> waveValues(kChunkValues);
  std::vector<double> fluxValues(kChunkValues);
  std::vector<double> weights(kChunkValues);
  std::vector<char> waveBlank(kChunkValues);
  std::vector<char> fluxBlank(kChunkValues);
  std::vector<char> weightBlank(kChunkValues);
  // The uncertainty asked for: the error column where there is one, else the inverse variance's.
  const TableColumn& uncertainty = sigma.number != 0 ? sigma : inverseVariance;
  const bool withSigma = samples.detail != nullptr && uncertainty.number != 0;
  std::vector<double> sigmas(withSigma ? kChunkValues : 0);
  std::vector<char> sigmaBlank(withSigma ? kChunkValues : 0);
  long long bad = 0;
  bool more = true;
  for (long long first = 0; first < count && more; first += kChunkValues) {
    const long long n = std::min(kChunkValues, count - first);
    // Element `first` (from 0) of the column read as one run of values across the rows.
    const long long row = first / repeat + 1;
    const long long element = first % repeat + 1;
    int anyBlank = 0;
    fits_read_colnull(file, TDOUBLE, wave.number, row, element, n, waveValues.data(),
                      waveBlank.data(), &anyBlank, &status);
    if (anyBlank) blanksToNan(waveValues.data(), waveBlank.data(), n);
    fits_read_colnull(file, TDOUBLE, flux.number, row, element, n, fluxValues.data(),
                      fluxBlank.data(), &anyBlank, &status);
    if (anyBlank) blanksToNan(fluxValues.data(), fluxBlank.data(), n);
    for (long long i = 0; i < n; ++i) waveBlank[i] = waveBlank[i] || fluxBlank[i];
    // Each weight column in turn: a bad pixel is 0 in IVAR, not 0 in a mask (for SDSS's, an
    // unusable bit set).
    for (const auto& [column, isMask] : {std::pair{inverseVariance, false}, {mask, true}}) {
      if (column.number == 0 || status != 0) continue;
      fits_read_colnull(file, TDOUBLE, column.number, row, element, n, weights.data(),
                        weightBlank.data(), &anyBlank, &status);
      for (long long i = 0; i < n; ++i) {
        if (waveBlank[i]) continue;
        const bool flagged = !isMask    ? weights[i] == 0.0
                             : sdssMask ? sdssPixelUnusable(weights[i])
                                        : weights[i] != 0.0;
        const bool badPixel = weightBlank[i] || flagged;
        bad += badPixel;
        waveBlank[i] = badPixel;
      }
    }
    if (withSigma) {
      fits_read_colnull(file, TDOUBLE, uncertainty.number, row, element, n, sigmas.data(),
                        sigmaBlank.data(), &anyBlank, &status);
      for (long long i = 0; i < n; ++i) {
        sigmas[i] = sigma.number == 0 ? sigmaOfInverseVariance(sigmas[i], sigmaBlank[i])
                                      : sigmaOfError(sigmas[i], sigmaBlank[i]);
      }
    }
    if (status != 0) {
      error = statusReason(status);
      return false;
    }
    const auto fill = [&waveValues](double* into, std::size_t values) {
      std::copy_n(waveValues.data(), values, into);
    };
    more = samples.addRun(n, fill, fluxValues.data(), waveBlank.data(),
                          withSigma ? sigmas.data() : nullptr);
  }
  std::string others;
  for (const TableColumn& column : numeric) {
    if (column.number != flux.number && column.name.rfind("flux", 0) == 0) {
      others += (others.empty() ? "" : ", ") + upper(column.name);
    }
  }
  if (!others.empty()) note = "the flux column " + upper(flux.name) + " was read, not " + others;
  if (bad > 0) {
    const std::string why = std::string(mask.number != 0 ? "masked" : "") +
                            (mask.number != 0 && inverseVariance.number != 0 ? " or " : "") +
                            (inverseVariance.number != 0 ? "of inverse variance 0" : "");
    note += (note.empty() ? "" : "; ") + std::to_string(bad) + (bad == 1 ? " pixel " : " pixels ") +
            why + (bad == 1 ? " was" : " were") + " left out";
  }
  return true;
}
