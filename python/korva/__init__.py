"""KORVA's spectrum readers and its automatic classification ("Auto", korva-classify) for Python.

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

from . import _korva
from ._inputs import spectrum_arrays
from ._results import BatchResult, Classification, Entry, Skipped, SummaryRow

__version__ = _korva.__version__
KorvaError = _korva.KorvaError
SpectrumError = _korva.SpectrumError
ClassifyError = _korva.ClassifyError

__all__ = ["read_spectrum", "classify", "classify_files", "vacuum_to_air", "Entry", "Skipped",
           "Classification", "SummaryRow", "BatchResult", "KorvaError", "SpectrumError",
           "ClassifyError", "SpectrumWarning"]


class SpectrumWarning(UserWarning):
    """A spectrum held more points than the program reads; the first ones were kept."""


def _cut_warning(what):
    """Warns, as the window does, that only the first samples of `what` were read."""
    warnings.warn("%s holds more than %d samples; only the first %d were read."
                  % (what, _korva.MAX_POINTS, _korva.MAX_POINTS), SpectrumWarning, stacklevel=3)


def read_spectrum(path):
    """Read the spectrum file at path as the classification reads it.

    Two-column text (wavelength in angstrom, flux; '#' starts a comment line) or FITS in every
    layout the program opens (1-D images with a linear or logarithmic dispersion, tables with
    wavelength and flux columns, gzip-compressed files); FITS vacuum wavelengths come back
    converted to air.

    Returns (wavelength, flux), two numpy float32 arrays in file order (FITS: ascending). Raises
    SpectrumError with the program's message when the file cannot be read or holds no spectrum.
    A file of more than 16000 samples gives its first 16000 and a SpectrumWarning.
    """
    wavelength, flux, cut = _korva.read_spectrum(os.fsencode(path))
    if cut:
        _cut_warning(os.fsdecode(path))
    return wavelength, flux


def vacuum_to_air(wavelength):
    """Air wavelengths of vacuum wavelengths, both in angstrom, as a float64 array.

    The formula the FITS reader applies to vacuum spectra: Edlen's refractive index of standard
    air as adopted by the IAU (Morton 1991, ApJS 77, 119). Wavelengths below 2000 angstrom, and
    values that are not finite, are returned as they are.
    """
    return _korva.vacuum_to_air(wavelength)


def _names(standards_list):
    """The standards' names: a list file's names in list order, or the given names."""
    if isinstance(standards_list, (str, bytes, os.PathLike)):
        return _korva.read_standards_list(os.fsencode(standards_list))
    return [os.fsencode(name) for name in standards_list]


def _entry(name, figure, lag):
    """An Entry; its figure rounded to the six decimals the report writes."""
    return Entry(os.fsdecode(name), float("%f" % float(figure)), int(lag))


def classify(wavelength, flux=None, standards_list=None, standards_dir=".", *, name="spectrum",
             vacuum=False):
    """Classify a program spectrum against a list of standards with the method of "Auto".

    wavelength, flux: sequences of real numbers of any dtype (float64 is rounded to float32, as
    the reader rounds a file's text), the wavelength in angstrom (or an astropy Quantity in any
    spectral unit); or, with flux omitted, a specutils Spectrum1D (its mask leaves points out).
    Pairs that are not both finite are left out, as the reader leaves out such lines.
    standards_list: the path of a standards list file (stan.rec, stan.nor) or a sequence of
    names; None takes the list "Auto" takes for a file called `name` from the current folder
    (stan.nor for a name ending in '.n...', else stan.rec).
    standards_dir: the folder of the standard spectra.
    name: the program spectrum's file name, for the report's first line.
    vacuum: True when the wavelengths are in vacuum: they are converted to air first with
    vacuum_to_air, as the FITS reader converts vacuum spectra. specutils does not record air or
    vacuum, so a Spectrum1D is taken as air unless this is given.

    Returns a Classification: the report's entries (name, figure, lag) in list order, the best
    and the second as "Auto" picks them from the report, the report's text as the report file
    would hold it, and the standards left out. Raises SpectrumError when the spectrum has fewer
    than two points or covers too little of 3800 to 4610 angstrom, ClassifyError when the list
    cannot be read. Releases the GIL while it works, so threads classify in parallel.
    """
    wave, values = spectrum_arrays(wavelength, flux, vacuum)
    if standards_list is None:
        standards_list = _korva.list_name_for(os.fsencode(name))
    done = _korva.classify_arrays(wave, values, _names(standards_list),
                                  os.fsencode(standards_dir), os.fsencode(name))
    if done["input_cut"]:
        _cut_warning(name)
    entries = tuple(_entry(*entry) for entry in done["entries"])
    skipped = tuple(Skipped(os.fsdecode(n), os.fsdecode(p), reason)
                    for n, p, reason, _ in done["standards"] if reason)
    return Classification(
        entries=entries,
        best=entries[done["best"]] if done["best"] >= 0 else None,
        second=entries[done["second"]] if done["second"] >= 0 else None,
        report=os.fsdecode(done["report"]),
        skipped=skipped,
        cut=done["input_cut"])


def _result(name, figure, lag):
    """A summary's result as an Entry, or None for its empty columns."""
    return _entry(name, figure, lag) if name else None


def classify_files(paths, standards_dir=".", out_dir=".", *, standards_list=None, jobs=0,
                   summary=None, skip_done=False):
    """Run korva-classify on files, in this process, on `jobs` threads.

    paths: a spectrum file or folder, or a sequence of them, as korva-classify takes its inputs
    (a folder gives the spectra in it; inputs are taken once each, in byte order).
    standards_dir: the folder of the standard spectra. out_dir: the folder the reports are
    written to, named as "Auto" names them (made when missing).
    standards_list: one list file for every input; None: stan.rec or stan.nor from the current
    folder by each input's extension, as korva-classify does.
    jobs: worker threads, 0 for one per core. summary: a file for the summary table as well;
    None writes it to a temporary folder only. skip_done: read back the reports that exist.

    Returns a BatchResult: the summary's rows and text, the run's messages (inputs or standards
    that failed) and its exit status (0, or 1 when something failed). Raises ClassifyError with
    the program's messages when the run cannot start (exit status 2). The reports and the summary
    are byte for byte those of korva-classify. Releases the GIL while it runs; runs started from
    several threads at once take turns, each using its own threads.
    """
    if isinstance(paths, (str, bytes, os.PathLike)):
        paths = [paths]
    if isinstance(jobs, bool) or not isinstance(jobs, int) or jobs < 0:
        raise ValueError("jobs must be a whole number of at least 0, not %r" % (jobs,))
    with tempfile.TemporaryDirectory(prefix="korva-") as scratch:
        table = os.fsencode(summary) if summary is not None else os.path.join(scratch, "summary.tsv")
        arguments = ["--standards-dir", standards_dir, "--out", out_dir, "--summary", table]
        if standards_list is not None:
            arguments += ["--standards-list", standards_list]
        if jobs:
            arguments += ["--jobs", str(jobs)]
        if skip_done:
            arguments.append("--skip-done")
        arguments.append("--")
        arguments += list(paths)
        status, said = _korva.run_batch([os.fsencode(argument) for argument in arguments])
        messages = tuple(os.fsdecode(message) for message in said)
        # A summary that could not be written would leave an older file to be read back.
        if status == 2 or "cannot write the summary " + os.fsdecode(table) in messages:
            raise ClassifyError("\n".join(messages))
        with open(table, "rb") as written:
            text = written.read()
    rows = tuple(SummaryRow(os.fsdecode(i), _result(*best), _result(*second))
                 for i, best, second in _korva.parse_summary(text))
    return BatchResult(rows=rows, summary=os.fsdecode(text), messages=messages, status=status)
