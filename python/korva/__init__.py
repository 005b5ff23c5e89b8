"""KORVA's spectrum readers, its automatic classification ("Auto", korva-classify) and its typing
engine (korva-type) for Python.

The functions run the program's own C++ code: the same readers, the same comparison and the same
report, so what they return is what the program writes, to the byte.

    >>> import korva
    >>> wavelength, flux = korva.read_spectrum("hd_g8iii.rec")
    >>> result = korva.classify(wavelength, flux, "stan.rec", "standards", name="hd_g8iii.rec")
    >>> result.best
    Entry(name='g5iii.rec', figure=0.015493, lag=2)

Wavelengths are in angstrom in air, as in the program's files. specutils is not needed; a
Spectrum1D is accepted where it is installed (its spectral axis is converted with astropy).
"""
import os
import tempfile
import warnings

from ._interpreter import load_extension

_korva = load_extension()
# The names below import the extension themselves; it is loaded, with its checks, by now.
from ._version import python_version  # noqa: E402
from ._inputs import spectrum_arrays
from ._results import BatchResult, Classification, Entry, Skipped, SummaryRow
from ._typing import TypeResult, type_many, type_spectrum

#: The program's version in PEP 440 spelling ("2.4a" is "2.4a0"), as the package metadata has it.
__version__ = python_version(_korva.PROGRAM_VERSION)
PROGRAM_VERSION = _korva.PROGRAM_VERSION  #: the version as the program's own commands say it
MAX_FITS_SAMPLES = _korva.MAX_FITS_SAMPLES  #: the most samples read from a FITS spectrum
KorvaError = _korva.KorvaError
SpectrumError = _korva.SpectrumError
ClassifyError = _korva.ClassifyError

__all__ = ["read_spectrum", "classify", "classify_files", "vacuum_to_air", "Standards", "Entry",
           "Skipped", "Classification", "SummaryRow", "BatchResult", "type_spectrum", "type_many",
           "TypeResult", "KorvaError", "SpectrumError", "ClassifyError", "SpectrumWarning"]


class SpectrumWarning(UserWarning):
    """A spectrum was read with a choice the caller should know of (which part of an archive
    file, or only part of the spectrum); the message says which."""


def _path(path):
    """A path as the bytes the C++ side opens; ValueError for a NUL byte, which would end it early
    and so name another file."""
    encoded = os.fsencode(path)
    if b"\0" in encoded:
        raise ValueError("embedded null byte in the path %r" % (path,))
    return encoded


def _warn(text):
    """Warns of how a spectrum was read, from the caller of the public function."""
    warnings.warn(text, SpectrumWarning, stacklevel=3)


def read_spectrum(path):
    """Read every sample of the spectrum file at path.

    Two-column text (wavelength in angstrom, flux; lines that do not begin with two numbers are
    left out) or FITS in every layout the program opens (1-D images with a linear or logarithmic
    dispersion, tables with wavelength and flux columns, the archive layouts, gzip-compressed
    files), chosen by the content as the program chooses. FITS vacuum wavelengths come back
    converted to air.

    Returns (wavelength, flux), two numpy float32 arrays holding every sample, in file order
    (FITS: ascending). An archive layout that held a choice (which row, which order) says it in a
    SpectrumWarning, as the program says it in a warning. Raises SpectrumError with the program's
    message when the file cannot be read or holds no spectrum. A FITS spectrum of more than
    MAX_FITS_SAMPLES samples gives its first ones and a SpectrumWarning.
    """
    wavelength, flux, cut, note = _korva.read_spectrum(_path(path))
    if note:
        _warn("%s: %s." % (os.fsdecode(path), os.fsdecode(note)))
    if cut:
        _warn("%s holds more than %d samples; only the first %d were read."
              % (os.fsdecode(path), _korva.MAX_FITS_SAMPLES, _korva.MAX_FITS_SAMPLES))
    return wavelength, flux


def vacuum_to_air(wavelength):
    """Air wavelengths of vacuum wavelengths, both in angstrom, as a float64 array.

    The formula the FITS reader applies to vacuum spectra: Edlen's refractive index of standard
    air as adopted by the IAU (Morton 1991, ApJS 77, 119). Wavelengths below 2000 angstrom, and
    values that are not finite, are returned as they are.
    """
    return _korva.vacuum_to_air(wavelength)


def _names(standards_list):
    """The standards' names: a list file's names in list order, or the given names. A given name
    must be one a list file can hold: one word, as the report is read back word by word."""
    if isinstance(standards_list, (str, bytes, os.PathLike)):
        return _korva.read_standards_list(_path(standards_list))
    names = [_path(name) for name in standards_list]
    for name in names:
        if not name or name.split() != [name]:
            raise ValueError("a standard's name must be one word, not %r" % (os.fsdecode(name),))
    return names


class Standards:
    """A standards list read once, to classify any number of spectra against.

    Standards(standards_list, standards_dir=".") reads every standard of the list (a list
    file's path or a sequence of names) from the folder and puts it on the classification grid,
    as korva-classify does once for all its inputs. Give it to classify as standards_list; the
    files are not read again, so changes to them made later are not seen. Safe to share between
    threads.
    """

    def __init__(self, standards_list, standards_dir="."):
        """Reads the standards; ClassifyError when the list file cannot be read."""
        self.directory = os.fsdecode(standards_dir)  #: the folder the standards were read from
        self._prepared = _korva.PreparedStandards(_names(standards_list), _path(standards_dir))


def _entry(name, figure, lag):
    """An Entry; its figure rounded to the six decimals the report writes."""
    return Entry(os.fsdecode(name), float("%f" % float(figure)), int(lag))


def classify(wavelength, flux=None, standards_list=None, standards_dir=".", *, name="spectrum",
             vacuum=False):
    """Classify a program spectrum against a list of standards with the method of "Auto".

    wavelength, flux: sequences of real numbers of any dtype (float64 is rounded to float32, as
    the reader rounds a file's text), the wavelength in angstrom (or an astropy Quantity in any
    spectral unit); or, with flux omitted, a specutils Spectrum1D (its mask leaves points out).
    Pairs that are not both finite are left out, as the reader leaves out such lines; of more
    than 16000 points, all that the grid needs are kept while the wavelengths ascend, else the
    first 16000 with a SpectrumWarning, as a file's are.
    standards_list: the path of a standards list file (stan.rec, stan.nor) or a sequence of
    names; None takes the list "Auto" takes for a file called `name` from the current folder
    (stan.nor for a name ending in '.n...', else stan.rec); or a Standards read before, which
    saves reading the standards again for every spectrum.
    standards_dir: the folder of the standard spectra (not used with a Standards).
    name: the program spectrum's file name, for the report's first line.
    vacuum: True when the wavelengths are in vacuum: they are converted to air first with
    vacuum_to_air, as the FITS reader converts vacuum spectra. specutils does not record air or
    vacuum, so a Spectrum1D is taken as air unless this is given.

    Returns a Classification: the report's entries (name, figure, lag) in list order, the best
    and the second as "Auto" picks them from the report, the report's text as the report file
    would hold it, the standards left out, and the names listed twice (compared once, at the
    first place, as "Auto" compares them). Raises SpectrumError with the program's message when
    the spectrum has fewer than two points, covers too little of 3800 to 4610 angstrom or
    descends, ClassifyError when the list cannot be read. Releases the GIL while it works, so
    threads classify in parallel.
    """
    wave, values = spectrum_arrays(wavelength, flux, vacuum)
    if standards_list is None:
        standards_list = _korva.list_name_for(_path(name))
    if not isinstance(standards_list, Standards):
        standards_list = Standards(standards_list, standards_dir)
    done = standards_list._prepared.classify(wave, values, _path(name))
    if done["input_cut"]:
        _warn("%s %s" % (name, _korva.partly_read_reason()))
    entries = tuple(_entry(*entry) for entry in done["entries"])
    skipped = tuple(Skipped(os.fsdecode(n), os.fsdecode(p), reason)
                    for n, p, reason, _ in done["standards"] if reason)
    return Classification(
        entries=entries,
        best=entries[done["best"]] if done["best"] >= 0 else None,
        second=entries[done["second"]] if done["second"] >= 0 else None,
        report=os.fsdecode(done["report"]),
        skipped=skipped,
        repeated=tuple(os.fsdecode(n) for n in done["repeated"]),
        cut=done["input_cut"])


def _result(name, figure, lag):
    """A summary's result as an Entry, or None for its empty columns."""
    return _entry(name, figure, lag) if name else None


def _type(published):
    """A summary's type column as text, or None for a table without type columns."""
    return None if published is None else os.fsdecode(published)


def classify_files(paths, standards_dir=".", out_dir=".", *, standards_list=None, jobs=0,
                   summary=None, skip_done=False, with_types=False):
    """Run korva-classify on files, in this process, on `jobs` threads.

    paths: a spectrum file or folder, or a sequence of them, as korva-classify takes its inputs
    (a folder gives the spectra in it; inputs are taken once each, in byte order).
    standards_dir: the folder of the standard spectra. out_dir: the folder the reports are
    written to, named as "Auto" names them (made when missing).
    standards_list: one list file for every input; None: stan.rec or stan.nor from the current
    folder by each input's extension, as korva-classify does.
    jobs: worker threads, 0 for one per core. summary: a file for the summary table as well;
    None writes it to a temporary folder only. skip_done: read back the reports that exist.
    with_types: add the published types of both results from the standards' types.tsv.

    Returns a BatchResult: the summary's rows and text, the run's messages (inputs or standards
    that failed, inputs that gave no result) and its exit status (0, or 1 when something failed).
    Raises ClassifyError with the program's messages when the run cannot start (exit status 2).
    The reports and the summary are byte for byte those of korva-classify. Releases the GIL while
    it runs; runs started from several threads at once take turns, each using its own threads.
    """
    if isinstance(paths, (str, bytes, os.PathLike)):
        paths = [paths]
    if isinstance(jobs, bool) or not isinstance(jobs, int) or jobs < 0:
        raise ValueError("jobs must be a whole number of at least 0, not %r" % (jobs,))
    with tempfile.TemporaryDirectory(prefix="korva-") as scratch:
        table = _path(summary) if summary is not None else os.path.join(scratch, "summary.tsv")
        arguments = ["--standards-dir", standards_dir, "--out", out_dir, "--summary", table]
        if standards_list is not None:
            arguments += ["--standards-list", standards_list]
        if jobs:
            arguments += ["--jobs", str(jobs)]
        if skip_done:
            arguments.append("--skip-done")
        if with_types:
            arguments.append("--with-types")
        arguments.append("--")
        arguments += list(paths)
        status, said = _korva.run_batch([_path(argument) for argument in arguments])
        messages = tuple(os.fsdecode(message) for message in said)
        # A summary that could not be written would leave an older file to be read back.
        if status == 2 or "cannot write the summary " + os.fsdecode(table) in messages:
            raise ClassifyError("\n".join(messages))
        with open(table, "rb") as written:
            text = written.read()
    rows = tuple(SummaryRow(os.fsdecode(i), _result(*best), _result(*second), _type(best_type),
                            _type(second_type))
                 for i, best, second, best_type, second_type in _korva.parse_summary(text))
    return BatchResult(rows=rows, summary=os.fsdecode(text), messages=messages, status=status)
