#include "fits/fits_table.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "fits/reader_notes.h"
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

// The columns of a spectrum table the reader takes, found by their names.
struct TableColumns {
  TableColumn wave;
  TableColumn flux;
  TableColumn mask;
  TableColumn inverseVariance;
  TableColumn sigma;      // the flux's 1-sigma error, as ESO's Phase 3 tables give it
  bool sdssMask = false;  // the mask is SDSS's and_mask, whose bits only some leave a pixel out
  std::vector<TableColumn> numeric;  // every numeric column, in order
  std::vector<std::string> names;    // of every column, as written
};

// Reads the name and type of each of the table's `columns` columns and takes the first of each
// name the reader knows. False with CFITSIO's reason in `error`.
bool findColumns(fitsfile* file, int columns, TableColumns& t, std::string& error) {
  int status = 0;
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
    t.names.push_back(readText(file, ttype.c_str()));
    if (!isNumericColumn(typecode) || repeat < 1) continue;
    const TableColumn column{c, t.names.back(), repeat};
    const std::string& name = column.name;
    const bool isWave =
        name == "wave" || name == "wavelength" || name == "lambda" || name == "loglam";
    if (isWave && t.wave.number == 0) {
      t.wave = column;
    } else if ((name == "flux" || name == "flux_density") && t.flux.number == 0) {
      t.flux = column;
    } else if ((name == "qual" || name == "andmask" || name == "and_mask") && t.mask.number == 0) {
      t.mask = column;
      t.sdssMask = name == "and_mask";
    } else if (name == "ivar" && t.inverseVariance.number == 0) {
      t.inverseVariance = column;
    } else if ((name == "err" || name == "error" || name == "sigma") && t.sigma.number == 0) {
      t.sigma = column;
    }
    t.numeric.push_back(column);
  }
  return true;
}

// Makes the columns found one spectrum: a wavelength and a flux column (with no flux by name,
// the other of two numeric columns) of the same length, in one row when they are arrays; a mask,
// inverse variance or error of another shape is dropped. False with the reason in `error`.
bool settleColumns(TableColumns& t, int columns, long long rows, std::string& error) {
  std::string found;
  for (const std::string& name : t.names) found += (found.empty() ? "" : ", ") + upper(name);
  found = found.empty() ? "; the table has no columns" : "; the table's columns: " + found;
  if (t.wave.number == 0) {
    error = "no wavelength column (WAVE, WAVELENGTH, LAMBDA or LOGLAM)" + found;
    return false;
  }
  if (t.flux.number == 0 && columns == 2 && t.numeric.size() == 2) {
    t.flux = t.numeric[0].number == t.wave.number ? t.numeric[1] : t.numeric[0];
  }
  if (t.flux.number == 0) {
    error = "no flux column (FLUX or FLUX_DENSITY)" + found;
    return false;
  }
  // A mask or inverse variance of another shape belongs to something else.
  if (t.mask.repeat != t.flux.repeat) t.mask = TableColumn{};
  if (t.inverseVariance.repeat != t.flux.repeat) t.inverseVariance = TableColumn{};
  if (t.sigma.repeat != t.flux.repeat) t.sigma = TableColumn{};
  if (t.wave.repeat != t.flux.repeat) {
    error = "the wavelength and flux columns differ in length";
    return false;
  }
  if (t.wave.repeat > 1 && rows > 1) {
    error = "the table holds " + std::to_string(rows) + " spectra (rows of arrays), not one";
    return false;
  }
  return true;
}

// Sets how `samples` turn the wavelength column's values into angstrom, and whether they are in
// vacuum. False with the reason in `error` for a unit the reader does not know.
bool readWavelengthScale(fitsfile* file, const TableColumn& wave, Medium headerMedium,
                         SampleCollector& samples, std::string& error) {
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
  return true;
}

// One chunk of the columns' values, its buffers reused from chunk to chunk.
struct ColumnChunk {
  std::vector<double> wave = std::vector<double>(kChunkValues);
  std::vector<double> flux = std::vector<double>(kChunkValues);
  std::vector<double> weights = std::vector<double>(kChunkValues);
  std::vector<char> leftOut = std::vector<char>(kChunkValues);  // blank, or a bad pixel
  std::vector<char> fluxBlank = std::vector<char>(kChunkValues);
  std::vector<char> weightBlank = std::vector<char>(kChunkValues);
  std::vector<double> sigmas = {};  // sized only when the uncertainty is asked for
  std::vector<char> sigmaBlank = {};
};

// Marks in chunk.leftOut the pixels of `n` values from (row, element) that each weight column in
// turn calls bad: 0 in IVAR, not 0 in a mask (for SDSS's, an unusable bit set); counts them in
// `bad`. Reads nothing once `status` holds an error.
void markBadPixels(fitsfile* file, const TableColumns& t, long long row, long long element,
                   long long n, ColumnChunk& chunk, long long& bad, int& status) {
  int anyBlank = 0;
  for (const auto& [column, isMask] : {std::pair{t.inverseVariance, false}, {t.mask, true}}) {
    if (column.number == 0 || status != 0) continue;
    fits_read_colnull(file, TDOUBLE, column.number, row, element, n, chunk.weights.data(),
                      chunk.weightBlank.data(), &anyBlank, &status);
    for (long long i = 0; i < n; ++i) {
      if (chunk.leftOut[i]) continue;
      const bool flagged = !isMask      ? chunk.weights[i] == 0.0
                           : t.sdssMask ? sdssPixelUnusable(chunk.weights[i])
                                        : chunk.weights[i] != 0.0;
      const bool badPixel = chunk.weightBlank[i] || flagged;
      bad += badPixel;
      chunk.leftOut[i] = badPixel;
    }
  }
}

// Reads the `count` samples of the columns, chunk by chunk, into `samples` (with their
// uncertainty when samples.detail asks for it), leaving out blank and bad pixels and counting
// the bad ones in `bad`. False with CFITSIO's reason in `error`.
bool readColumns(fitsfile* file, const TableColumns& t, long long count, SampleCollector& samples,
                 long long& bad, std::string& error) {
  ColumnChunk chunk;
  // The uncertainty asked for: the error column where there is one, else the inverse variance's.
  const TableColumn& uncertainty = t.sigma.number != 0 ? t.sigma : t.inverseVariance;
  const bool withSigma = samples.detail != nullptr && uncertainty.number != 0;
  chunk.sigmas.resize(withSigma ? kChunkValues : 0);
  chunk.sigmaBlank.resize(withSigma ? kChunkValues : 0);
  const long long repeat = t.wave.repeat;
  int status = 0;
  bool more = true;
  for (long long first = 0; first < count && more; first += kChunkValues) {
    const long long n = std::min(kChunkValues, count - first);
    // Element `first` (from 0) of the column read as one run of values across the rows.
    const long long row = first / repeat + 1;
    const long long element = first % repeat + 1;
    int anyBlank = 0;
    fits_read_colnull(file, TDOUBLE, t.wave.number, row, element, n, chunk.wave.data(),
                      chunk.leftOut.data(), &anyBlank, &status);
    if (anyBlank) blanksToNan(chunk.wave.data(), chunk.leftOut.data(), n);
    fits_read_colnull(file, TDOUBLE, t.flux.number, row, element, n, chunk.flux.data(),
                      chunk.fluxBlank.data(), &anyBlank, &status);
    if (anyBlank) blanksToNan(chunk.flux.data(), chunk.fluxBlank.data(), n);
    for (long long i = 0; i < n; ++i) chunk.leftOut[i] = chunk.leftOut[i] || chunk.fluxBlank[i];
    markBadPixels(file, t, row, element, n, chunk, bad, status);
    if (withSigma) {
      fits_read_colnull(file, TDOUBLE, uncertainty.number, row, element, n, chunk.sigmas.data(),
                        chunk.sigmaBlank.data(), &anyBlank, &status);
      for (long long i = 0; i < n; ++i) {
        chunk.sigmas[i] = t.sigma.number == 0
                              ? sigmaOfInverseVariance(chunk.sigmas[i], chunk.sigmaBlank[i])
                              : sigmaOfError(chunk.sigmas[i], chunk.sigmaBlank[i]);
      }
    }
    if (status != 0) {
      error = statusReason(status);
      return false;
    }
    const auto fill = [&chunk](double* into, std::size_t values) {
      std::copy_n(chunk.wave.data(), values, into);
    };
    more = samples.addRun(n, fill, chunk.flux.data(), chunk.leftOut.data(),
                          withSigma ? chunk.sigmas.data() : nullptr);
  }
  return true;
}

// Puts in `note` what the reading chose and left out, for a warning: the flux column read where
// there were several (in place of what `note` held), and the `bad` pixels the mask or inverse
// variance left out (after it).
void noteTableChoices(const TableColumns& t, long long bad, std::string& note) {
  std::string others;
  for (const TableColumn& column : t.numeric) {
    if (column.number != t.flux.number && column.name.rfind("flux", 0) == 0) {
      others += (others.empty() ? "" : ", ") + upper(column.name);
    }
  }
  if (!others.empty()) note = "the flux column " + upper(t.flux.name) + " was read, not " + others;
  if (bad > 0) {
    const std::string why = std::string(t.mask.number != 0 ? "masked" : "") +
                            (t.mask.number != 0 && t.inverseVariance.number != 0 ? " or " : "") +
                            (t.inverseVariance.number != 0 ? "of inverse variance 0" : "");
    note = joinedNotes(note, leftOutNote(bad, why));
  }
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
  TableColumns t;
  if (!findColumns(file, columns, t, error) || !settleColumns(t, columns, rows, error) ||
      !readWavelengthScale(file, t.wave, headerMedium, samples, error)) {
    return false;
  }
  const long long count = t.wave.repeat > 1 ? t.wave.repeat : rows;
  long long bad = 0;
  if (!readColumns(file, t, count, samples, bad, error)) return false;
  noteTableChoices(t, bad, note);
  return true;
}
