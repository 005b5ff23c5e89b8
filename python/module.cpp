// The extension module korva._korva: the readers, the classification and the batch run of the C++
// libraries, for the Python package around it (korva/__init__.py documents the public names).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <charconv>
#include <cstddef>
#include <limits>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "batch/input_outcome.h"
#include "runs/input_set.h"
#include "runs/summary_table.h"
#include "batch/used_standards.h"
#include "classify/array_program.h"
#include "classify/classification_run.h"
#include "classify/prepared_list.h"
#include "classify/report.h"
#include "classify/standard_spectrum.h"
#include "classify/whole_file.h"
#include "fits/vacuum_to_air.h"
#include "python/batch_call.h"
#include "python/continuum_division.h"
#include "python/typing_call.h"
#include "typing/reference_location.h"
#include "typing/typing_engine.h"
#include "workspace/program_version.h"
#include "workspace/whole_spectrum.h"

namespace py = pybind11;

namespace {

// Raised as korva.KorvaError, the base of the two below.
struct KorvaFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Raised as korva.SpectrumError: a spectrum that cannot be read or compared.
struct SpectrumFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Raised as korva.ClassifyError: a run that cannot start (a standards list, the batch's setup).
struct ClassifyFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A failure whose cause is the system's (no such file, no permission, an I/O error): raised as
// the korva error that is also the OSError of its errno (korva/_errors.py chooses which).
struct SystemFailure : std::runtime_error {
  SystemFailure(const std::string& message, int number, std::string file, bool ofStandards)
      : std::runtime_error(message), errorNumber(number), path(std::move(file)),
        standards(ofStandards) {}
  int errorNumber;   // errno of the failed call
  std::string path;  // the file or folder it failed on
  bool standards;    // a standards list or folder (ClassifyError); false: a spectrum
};

// Raises a SystemFailure in Python as the error korva._errors makes of it.
void raiseSystemFailure(const SystemFailure& failure) {
  const py::object error = py::module_::import("korva._errors")
                               .attr("system_error")(failure.standards, failure.errorNumber,
                                                     failure.what(), py::bytes(failure.path));
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
}

using FloatArray = py::array_t<float, py::array::c_style | py::array::forcecast>;

// The spectrum file at `path` read whole (with every FITS pixel in `detail` when asked), or the
// program's reason raised.
WholeSpectrum readWholeOrRaise(const std::string& path, int fiber, int aperture, int band,
                               bool withDetail) {
  WholeSpectrum whole;
  {
    const py::gil_scoped_release unlocked;
    whole = readWholeSpectrum(path.c_str(), FitsReadOptions{fiber, aperture, band}, withDetail);
  }
  if (!whole.read) {
    const std::string message = path + ": " + spectrumReadFailureText(whole.failure);
    if (whole.failure.errorNumber != 0) {
      throw SystemFailure(message, whole.failure.errorNumber, path, false);
    }
    throw SpectrumFailure(message);
  }
  return whole;
}

// Raises ValueError unless `wavelength` and `flux` are one-dimensional and of one length.
void requirePairedArrays(const FloatArray& wavelength, const FloatArray& flux) {
  if (wavelength.ndim() != 1 || flux.ndim() != 1 || wavelength.shape(0) != flux.shape(0)) {
    throw py::value_error("wavelength and flux must be one-dimensional and of the same length");
  }
}

// The values of a one-dimensional array, copied for work without the GIL.
std::vector<float> copiedValues(const FloatArray& values) {
  return std::vector<float>(values.data(), values.data() + values.shape(0));
}

// `values` as a numpy array.
FloatArray floatArrayOf(const std::vector<float>& values) {
  FloatArray out(static_cast<py::ssize_t>(values.size()));
  std::copy(values.begin(), values.end(), out.mutable_data());
  return out;
}

// The samples' wavelengths and fluxes as two numpy arrays.
std::pair<FloatArray, FloatArray> pointArrays(const std::vector<SpectrumPoint>& points) {
  const py::ssize_t count = static_cast<py::ssize_t>(points.size());
  FloatArray wavelength(count);
  FloatArray flux(count);
  float* w = wavelength.mutable_data();
  float* f = flux.mutable_data();
  for (py::ssize_t i = 0; i < count; ++i) {
    w[i] = points[static_cast<std::size_t>(i)].wavelength;
    f[i] = points[static_cast<std::size_t>(i)].flux;
  }
  return {wavelength, flux};
}

// Every sample of the spectrum file at `path`: (wavelength, flux, cut, note, fits, vacuum), cut
// telling whether samples beyond the most that are read were left out, note the choice a FITS
// layout held (empty: none), fits whether it was read as FITS, vacuum whether its wavelengths
// were vacuum ones, converted to air. `fiber`, `aperture` and `band` (from 1; 0 the first)
// choose among the spectra of a FITS file that holds several.
std::tuple<FloatArray, FloatArray, bool, py::bytes, bool, bool> readSpectrum(
    const std::string& path, int fiber, int aperture, int band) {
  const WholeSpectrum whole = readWholeOrRaise(path, fiber, aperture, band, false);
  auto [wavelength, flux] = pointArrays(whole.points);
  return {wavelength, flux, whole.overflowed, py::bytes(whole.note), whole.fits,
          whole.convertedToAir};
}

// Every pixel of the spectrum file at `path`, in file order: (wavelength, flux, uncertainty or
// None, left out or None, cut, note, vacuum, fits). A FITS file gives its every pixel, the ones
// its layout leaves out among them; a text file, which has no pixels beyond its samples, gives
// its samples with None for the two arrays it lacks. One read serves both, so that a text file
// is not read twice.
py::tuple readSpectrumPixels(const std::string& path, int fiber, int aperture, int band) {
  const WholeSpectrum whole = readWholeOrRaise(path, fiber, aperture, band, true);
  if (!whole.fits) {
    auto [wavelength, flux] = pointArrays(whole.points);
    return py::make_tuple(wavelength, flux, py::none(), py::none(), whole.overflowed,
                          py::bytes(whole.note), whole.convertedToAir, false);
  }
  const FitsPixelDetail& d = whole.detail;
  py::array_t<bool> leftOut(static_cast<py::ssize_t>(d.leftOut.size()));
  std::copy(d.leftOut.begin(), d.leftOut.end(), leftOut.mutable_data());
  py::object uncertainty = d.uncertainty.empty() ? py::object(py::none())
                                                 : py::object(floatArrayOf(d.uncertainty));
  return py::make_tuple(floatArrayOf(d.wavelength), floatArrayOf(d.flux), uncertainty, leftOut,
                        whole.overflowed, py::bytes(whole.note), whole.convertedToAir, true);
}

// The names of the standards list at `path`, in list order.
py::list readStandardsList(const std::string& path) {
  std::string text, reason;
  if (!readStandardsListFile(path, text, reason)) {
    const SpectrumReadFailure failure = standardsListFailure(path, reason);
    const std::string message =
        "the standards list " + path + ": " + spectrumReadFailureText(failure);
    if (failure.errorNumber != 0) throw SystemFailure(message, failure.errorNumber, path, true);
    throw ClassifyFailure(message);
  }
  py::list names;
  for (const std::string& name : parseStandardsList(text)) names.append(py::bytes(name));
  return names;
}

// Reads the standards `names` from `standardsDirectory` once, for any number of
// classifications. A folder that cannot be looked at is refused: every standard would be left
// out, and the classification would have no result and no word why.
std::shared_ptr<PreparedList> readStandardsOnce(const std::vector<std::string>& names,
                                                const std::string& standardsDirectory) {
  if (const SpectrumReadFailure failure = standardsFolderFailure(standardsDirectory);
      failure.errorNumber != 0) {
    throw SystemFailure(
        "the standards folder " + standardsDirectory + ": " + spectrumReadFailureText(failure),
        failure.errorNumber, standardsDirectory, true);
  }
  const py::gil_scoped_release unlocked;
  return std::make_shared<PreparedList>(prepareList(names, standardsDirectory));
}

// What the prepared standards are, the same for every spectrum classified against them: the
// names of those compared (the report's entries, in list order), every standard's (name, path,
// why it was left out or empty, cut), and the names listed more than once (each compared once,
// at its first place, as Auto does).
py::tuple describeStandards(const PreparedList& list) {
  py::list compared, standards, repeats;
  for (const auto& standard : list.standards) {
    const StandardOutcome& outcome = standard->outcome;
    if (outcome.status == StandardStatus::Compared) compared.append(py::bytes(outcome.name));
    standards.append(py::make_tuple(py::bytes(outcome.name), py::bytes(outcome.path),
                                    standardFailureReason(outcome.status), outcome.cut));
  }
  for (const std::string& name : list.repeated) repeats.append(py::bytes(name));
  return py::make_tuple(compared, standards, repeats);
}

// Why the figures of a ranked classification may rank nothing, as the end of a sentence about
// the program spectrum: its flux level far from the standards', or figures that cannot tell
// the standards apart; empty when they raise no doubt.
std::string rankingDoubt(const Classification& classification, const FluxLevelCheck& level) {
  if (level.outOfLine) return "its " + fluxLevelReason(level);
  switch (figureDoubt(classification.entries, classification.ranking)) {
    case FigureDoubt::None:
      return {};
    case FigureDoubt::NoResult:
      return "no standard differs from it by less than 10000";
    case FigureDoubt::LowestTied:
      return "its lowest figure is written for " +
             std::to_string(lowestTieCount(classification.entries, classification.ranking)) +
             " standards";
  }
  return {};
}

// The program spectrum (wavelength, flux) against the prepared standards, as Auto compares a
// file named `inputName`: (report text, figures, lags, best, second, cut, doubt, disorder): the
// entries' figures (as written) and lags as arrays in the order of describeStandards' names, the
// indices of the best and the second (-1: none), whether the program spectrum was cut, why its
// figures may rank nothing (rankingDoubt; empty: no doubt), and where its wavelengths first
// fall, (at, before), or None; a spectrum that falls is not classified. Holds the GIL only to
// copy the arrays in and out, and takes it back once, so threads classify in parallel.
py::tuple classifyPrepared(const PreparedList& list, const FloatArray& wavelength,
                           const FloatArray& flux, const std::string& inputName) {
  requirePairedArrays(wavelength, flux);
  const std::vector<float> x = copiedValues(wavelength);
  const std::vector<float> y = copiedValues(flux);
  Classification classification;
  ProgramOnGrid onGrid;
  OrderBreak order;
  std::string doubt;
  std::vector<double> figures;
  std::vector<int> lags;
  {
    const py::gil_scoped_release unlocked;
    order = firstOrderBreak(x.data(), y.data(), x.size());
    const auto program = std::make_unique_for_overwrite<GridSamples>();
    onGrid = order.at >= 0 ? ProgramOnGrid{RunFailure::None, false, 0, {}}
                           : programFromArrays(x.data(), y.data(), x.size(), *program);
    if (order.at < 0 && onGrid.failure == RunFailure::None) {
      classification = classifyOnList(*program, onGrid.gridCount, inputName, list);
      doubt = rankingDoubt(classification, fluxLevelOfResult(classification, list.levels,
                                                             *program, onGrid.gridCount));
      for (const ReportEntry& entry : classification.entries) {
        figures.push_back(writtenValue(entry.value));
        lags.push_back(entry.lag);
      }
    }
  }
  if (onGrid.failure != RunFailure::None) {
    throw SpectrumFailure(inputName + ": " + programFailureText(onGrid));
  }
  const py::object disorder =
      order.at >= 0 ? py::object(py::make_tuple(order.at, order.before)) : py::object(py::none());
  return py::make_tuple(py::bytes(classification.report),
                        py::array_t<double>(static_cast<py::ssize_t>(figures.size()),
                                            figures.data()),
                        py::array_t<int>(static_cast<py::ssize_t>(lags.size()), lags.data()),
                        classification.ranking.best, classification.ranking.second, onGrid.cut,
                        py::bytes(doubt), disorder);
}

// Where the wavelengths of the kept pairs first fall: (at, before), or None.
py::object orderBreak(const FloatArray& wavelength, const FloatArray& flux) {
  requirePairedArrays(wavelength, flux);
  OrderBreak order;
  {
    const py::gil_scoped_release unlocked;
    order = firstOrderBreak(wavelength.data(), flux.data(),
                            static_cast<std::size_t>(wavelength.shape(0)));
  }
  if (order.at < 0) return py::none();
  return py::make_tuple(order.at, order.before);
}

// The spectrum (wavelengths ascending) on the typing grid, divided by its pseudo-continuum:
// (wavelength, flux), the flux NaN where the spectrum gives no valid sample.
std::tuple<FloatArray, FloatArray> prepareSpectrum(const FloatArray& wavelength,
                                                   const FloatArray& flux) {
  requirePairedArrays(wavelength, flux);
  std::vector<float> gridWavelength, gridFlux;
  {
    const py::gil_scoped_release unlocked;
    divideByPseudoContinuum(wavelength.data(), flux.data(), static_cast<int>(wavelength.shape(0)),
                            gridWavelength, gridFlux);
  }
  return {FloatArray(static_cast<py::ssize_t>(gridWavelength.size()), gridWavelength.data()),
          FloatArray(static_cast<py::ssize_t>(gridFlux.size()), gridFlux.data())};
}

// The reference library at `path`, read once for any number of typings.
std::shared_ptr<ReferenceLibrary> readReference(const std::string& path) {
  auto library = std::make_shared<ReferenceLibrary>();
  std::string error;
  bool read;
  {
    const py::gil_scoped_release unlocked;
    read = readTypingLibrary(path, *library, error);
  }
  if (!read) throw KorvaFailure(error);
  return library;
}

// A spectrum to type, its arrays copied so that the typing can run without the GIL.
ArraySpectrum arraySpectrum(const std::string& name, const FloatArray& wavelength,
                            const FloatArray& flux) {
  requirePairedArrays(wavelength, flux);
  return {name, copiedValues(wavelength), copiedValues(flux)};
}

// A summary cell of column `index` as a value: bytes for the word columns, else the number it
// writes (NaN when empty; bytes again for a cell that is no number).
py::object cellValue(std::size_t index, const std::string& cell) {
  if (typeColumnHoldsWords(index)) return py::bytes(cell);
  if (cell.empty()) return py::float_(std::numeric_limits<double>::quiet_NaN());
  double value = 0.0;
  const auto [end, failure] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
  if (failure != std::errc() || end != cell.data() + cell.size()) return py::bytes(cell);
  return py::float_(value);
}

// A typed row as (typed, reason, values): the values of the summary row's cells after its input.
py::tuple typedTuple(const TypedRow& typed) {
  py::list values;
  for (std::size_t i = 0; i < typed.row.cells.size(); ++i)
    values.append(cellValue(i + 1, typed.row.cells[i]));
  return py::make_tuple(typed.typed, py::bytes(typed.reason), values);
}

// Types one spectrum (a name, wavelength, flux) against the library.
py::tuple typeOne(const ReferenceLibrary& library, const std::string& name,
                  const FloatArray& wavelength, const FloatArray& flux) {
  const ArraySpectrum spectrum = arraySpectrum(name, wavelength, flux);
  TypedRow typed;
  {
    const py::gil_scoped_release unlocked;
    typed = typeArraySpectrum(spectrum, library);
  }
  return typedTuple(typed);
}

// Types every (name, wavelength, flux) on `jobs` threads (0: one per core), in the given order.
py::list typeMany(const ReferenceLibrary& library, const py::list& spectra, int jobs) {
  std::vector<ArraySpectrum> copied;
  for (const py::handle item : spectra) {
    const py::tuple spectrum = item.cast<py::tuple>();
    copied.push_back(arraySpectrum(spectrum[0].cast<std::string>(), spectrum[1].cast<FloatArray>(),
                                   spectrum[2].cast<FloatArray>()));
  }
  std::vector<TypedRow> rows;
  {
    const py::gil_scoped_release unlocked;
    rows = typeArraySpectra(copied, library, jobs);
  }
  py::list typed;
  for (const TypedRow& row : rows) typed.append(typedTuple(row));
  return typed;
}

// The standards list Auto takes for a program spectrum called `name`.
py::bytes listNameFor(const std::string& name) {
  return py::bytes(reportNamesFor(name).listName);
}

// The shipped reference library as this package finds it, from the folder this module was
// loaded from.
py::bytes shippedReference() {
  const std::string module = py::module_::import("korva._korva").attr("__file__").cast<std::string>();
  std::string error;
  const std::string path =
      findPackageReferenceLibrary(std::filesystem::path(module).parent_path().string(), error);
  if (path.empty()) throw KorvaFailure(error);
  return py::bytes(path);
}

// How many inputs korva-classify takes from `given` (paths, folders standing for their files);
// -1 when a folder cannot be listed, which the run itself then reports.
long long countInputs(const std::vector<std::string>& given) {
  std::vector<std::string> inputs;
  std::string error;
  const py::gil_scoped_release unlocked;
  return collectInputs(given, inputs, error) ? static_cast<long long>(inputs.size()) : -1;
}

// korva-classify with `arguments`, run here on its own threads: (exit status, messages, summary),
// the summary's text None when none was written. Every text handed back is bytes, as file names
// are: the package decodes them as the file system does.
py::tuple runBatch(const std::vector<std::string>& arguments) {
  BatchCall call;
  {
    const py::gil_scoped_release unlocked;
    call = runBatchInProcess(arguments);
  }
  py::list messages;
  for (const std::string& message : call.messages) messages.append(py::bytes(message));
  const py::object summary = call.summary ? py::object(py::bytes(*call.summary)) : py::none();
  return py::make_tuple(call.status, messages, summary);
}

py::tuple resultTuple(const SummaryResult& result) {
  return py::make_tuple(py::bytes(result.name), result.value, result.lag);
}

// The rows of a summary table: (input, (best name, value, lag), (second name, value, lag),
// best type, second type), the value and lag as the table writes them and empty for no result;
// the types are None in a table without type columns.
py::list parseSummaryText(const std::string& text) {
  std::vector<SummaryRow> rows;
  bool withTypes = false;
  std::string error;
  if (!parseSummary(text, rows, withTypes, error)) throw ClassifyFailure(error);
  const auto typeOf = [&](const std::string& type) -> py::object {
    return withTypes ? py::object(py::bytes(type)) : py::object(py::none());
  };
  py::list parsed;
  for (const SummaryRow& row : rows) {
    parsed.append(py::make_tuple(py::bytes(row.input), resultTuple(row.best),
                                 resultTuple(row.second), typeOf(row.bestType),
                                 typeOf(row.secondType)));
  }
  return parsed;
}

using DoubleArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

// Vacuum wavelengths in angstrom to air, element by element.
py::array_t<double> vacuumToAir(const DoubleArray& vacuum) {
  py::array_t<double> air(vacuum.request().shape);
  const double* in = vacuum.data();
  double* out = air.mutable_data();
  for (py::ssize_t i = 0; i < vacuum.size(); ++i) out[i] = vacuumToAirAngstrom(in[i]);
  return air;
}

}  // namespace

PYBIND11_MODULE(_korva, m) {
  m.doc() = "The C++ core of the korva package; use the functions of korva itself.";
  m.attr("PROGRAM_VERSION") = kProgramVersion;
  m.attr("MAX_POINTS") = kMaxComparisonPoints;
  m.attr("MAX_FITS_SAMPLES") = kMaxFitsSamples;
  auto& korvaError = py::register_exception<KorvaFailure>(m, "KorvaError");
  korvaError.attr("__doc__") = "A failure of korva; its message is the program's.";
  py::register_exception<SpectrumFailure>(m, "SpectrumError", korvaError.ptr()).attr("__doc__") =
      "A spectrum that cannot be read or compared, named with the reason.";
  py::register_exception<ClassifyFailure>(m, "ClassifyError", korvaError.ptr()).attr("__doc__") =
      "A classification run that cannot start, with the program's message.";
  py::register_exception_translator([](std::exception_ptr failure) {
    try {
      if (failure) std::rethrow_exception(failure);
    } catch (const SystemFailure& system) {
      raiseSystemFailure(system);
    }
  });
  m.def("prepare_spectrum", &prepareSpectrum, py::arg("wavelength"), py::arg("flux"),
        "(wavelength, flux) on the typing grid, divided by the pseudo-continuum.");
  m.def("read_spectrum", &readSpectrum, py::arg("path"), py::arg("fiber") = 0,
        py::arg("aperture") = 0, py::arg("band") = 0,
        "(wavelength, flux, cut, note, fits, vacuum): every sample of the spectrum file at path.");
  m.def("read_spectrum_pixels", &readSpectrumPixels, py::arg("path"), py::arg("fiber") = 0,
        py::arg("aperture") = 0, py::arg("band") = 0,
        "(wavelength, flux, uncertainty, left_out, cut, note, vacuum, fits) of every pixel; "
        "a text file's samples with None for uncertainty and left_out.");
  m.def("order_break", &orderBreak, py::arg("wavelength"), py::arg("flux"),
        "(at, before): where the wavelengths of the pairs both finite first fall; None if never.");
  m.def("partly_read_reason", &partlyReadReason,
        "Why only part of a spectrum was compared, as the end of the program's message.");
  m.def("read_standards_list", &readStandardsList, py::arg("path"),
        "The names of the standards list at path, in list order.");
  py::class_<PreparedList, std::shared_ptr<PreparedList>>(
      m, "PreparedStandards", "Standards read and put on the grid once.")
      .def(py::init(&readStandardsOnce), py::arg("names"), py::arg("standards_dir"))
      .def("describe", &describeStandards,
           "(compared names, every standard's (name, path, reason, cut), repeated names).")
      .def("classify", &classifyPrepared, py::arg("wavelength"), py::arg("flux"), py::arg("name"),
           "(report, figures, lags, best, second, cut, doubt, disorder).");
  py::class_<ReferenceLibrary, std::shared_ptr<ReferenceLibrary>>(
      m, "Reference", "A typing reference library, read once.")
      .def(py::init(&readReference), py::arg("path"))
      .def("__len__", [](const ReferenceLibrary& library) { return library.stars.size(); })
      .def("type", &typeOne, py::arg("name"), py::arg("wavelength"), py::arg("flux"),
           "(typed, reason, values) of one spectrum: its korva-type summary row's cells.")
      .def("type_many", &typeMany, py::arg("spectra"), py::arg("jobs"),
           "The (typed, reason, values) of each (name, wavelength, flux), typed on threads.");
  m.attr("TYPE_SUMMARY_HEADER") = kTypeSummaryHeader;
  m.attr("SHIPPED_REFERENCE_NAME") = kShippedReferenceName;
  m.attr("TYPING_NEIGHBOURS") = kTypingNeighbours;
  m.def("shipped_reference", &shippedReference,
        "The path of the reference library shipped with the program, as this package finds it.");
  m.def("list_name_for", &listNameFor, py::arg("name"),
        "The standards list Auto takes for a program spectrum of this file name.");
  m.def("run_batch", &runBatch, py::arg("arguments"),
        "korva-classify's run with these arguments, in this process: (status, messages, summary).");
  m.def(
      "shard_end", [](std::size_t count, int index, int parts) {
        return shardRange(count, index, parts).last;
      },
      py::arg("count"), py::arg("index"), py::arg("parts"),
      "How many of `count` inputs the shards 1 .. index of `parts` take together.");
  m.def("count_inputs", &countInputs, py::arg("given"),
        "How many inputs korva-classify takes from these paths; -1 when it cannot list them.");
  m.def("parse_summary", &parseSummaryText, py::arg("text"),
        "The rows of a korva-classify summary table.");
  m.def("vacuum_to_air", &vacuumToAir, py::arg("vacuum"),
        "Air wavelengths (angstrom) of vacuum wavelengths (angstrom), by Edlen's formula.");
}
