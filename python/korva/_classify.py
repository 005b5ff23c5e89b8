"""The classification of "Auto" on spectra held in memory: korva.Standards and korva.classify."""
import os
import warnings
from typing import Any

from . import _korva
from ._errors import KorvaWarning
from ._inputs import disorder_error, spectrum_arrays
from ._reading import PathLike, SpectrumWarning, path_bytes
from ._results import Classification, Skipped



def _names(standards_list: Any):
    """The standards' names: a list file's names in list order, or the given names. A given name
    must be one a list file can hold: one word, as the report is read back word by word."""
    if isinstance(standards_list, (str, bytes, os.PathLike)):
        return _korva.read_standards_list(path_bytes(standards_list, "standards_list"))
    if not hasattr(standards_list, "__iter__"):
        raise TypeError("standards_list must be a list file's path, a sequence of names or a "
                        "Standards, not %s" % type(standards_list).__name__)
    names = [path_bytes(name, "standards_list") for name in standards_list]
    for name in names:
        if not name or name.split() != [name]:
            raise ValueError("standards_list: a standard's name must be one word, not %r"
                             % (os.fsdecode(name),))
    return names


class Standards:
    """A standards list read once, to classify any number of spectra against.

    Parameters
    ----------
    standards_list : path or sequence of str
        A list file (stan.rec, stan.nor) or the standards' names.
    standards_dir : path
        The folder of the standard spectra.

    Raises
    ------
    StandardsNotFoundError
        The list file or the folder does not exist (a FileNotFoundError and a ClassifyError);
        StandardsOSError for other failures the system gives.
    ClassifyError
        The list cannot be read for another reason.

    Notes
    -----
    Every standard is read and put on the classification grid, as korva-classify does once for
    all its inputs; changes made to the files later are not seen. Safe to share between
    threads. Pickled by its paths (made absolute), so it goes to a process pool or a
    dask.distributed worker, where the standards are read again.
    """

    def __init__(self, standards_list: Any, standards_dir: PathLike = "."):
        self.directory = os.fsdecode(standards_dir)  #: the folder the standards were read from
        names = _names(standards_list)
        given_file = isinstance(standards_list, (str, bytes, os.PathLike))
        # What a pickle holds: the same files wherever it is loaded.
        self._absolute = (os.path.abspath(os.fsdecode(standards_list)) if given_file
                          else [os.fsdecode(name) for name in names],
                          os.path.abspath(self.directory))
        self._prepared = _korva.PreparedStandards(names, path_bytes(standards_dir,
                                                                    "standards_dir"))
        compared, standards, repeated = self._prepared.describe()
        # The same for every spectrum: the entries' names, the left out, the repeated.
        self._compared = tuple(os.fsdecode(name) for name in compared)
        self._skipped = tuple(Skipped(os.fsdecode(n), os.fsdecode(p), reason)
                              for n, p, reason, _ in standards if reason)
        self._repeated = tuple(os.fsdecode(name) for name in repeated)

    def __reduce__(self):
        return (Standards, self._absolute)

    def __repr__(self):
        return "Standards(%r, %r)" % self._absolute


def _warn_of_doubt(name: str, doubt: bytes) -> None:
    """KorvaWarning when the figures may rank nothing: the spectrum's flux level lies far from
    the standards', or the figures cannot tell the standards apart."""
    if doubt:
        warnings.warn("%s: %s, so the figures rank flux levels, not line shapes; classify(..., "
                      "prepare=True) divides the spectrum by its pseudo-continuum first, as the "
                      "typing engine does" % (name, os.fsdecode(doubt)), KorvaWarning,
                      stacklevel=3)


def classify(wavelength: Any, flux: Any = None, standards_list: Any = None,
             standards_dir: PathLike = ".", *, name: str = "spectrum", vacuum: bool = False,
             prepare: bool = False) -> Classification:
    """Classify a program spectrum against a list of standards with the method of "Auto".

    Parameters
    ----------
    wavelength, flux : array_like, astropy Quantity or specutils Spectrum1D
        Sequences of real numbers of any dtype (float64 is rounded to float32, as the reader
        rounds a file's text), the wavelength in angstrom or a Quantity in any spectral unit;
        or, with flux omitted, a Spectrum1D. Masked points (a numpy masked array's mask, a
        Spectrum1D's mask) and pairs that are not both finite are left out. Of more than 16000
        points, all that the grid needs are kept, else the first 16000 with a SpectrumWarning.
    standards_list : path, sequence of str or Standards, optional
        A standards list file (stan.rec, stan.nor), the standards' names, or a Standards read
        before (which saves reading them for every spectrum); None takes the list "Auto" takes
        for a file called `name` from the current folder.
    standards_dir : path
        The folder of the standard spectra (not used with a Standards).
    name : str
        The program spectrum's file name, for the report's first line.
    vacuum : bool
        True when the wavelengths are in vacuum: they are converted to air first with
        `vacuum_to_air`. specutils does not record air or vacuum, so a Spectrum1D is taken as
        air unless this is given.
    prepare : bool
        Divide the spectrum by its pseudo-continuum on the typing engine's grid first, as the
        typing engine prepares its inputs: for spectra in flux units (raw counts, erg/s/cm2/A)
        that the standards' level cannot be compared with.

    Returns
    -------
    Classification
        The report's entries (name, figure, lag) in list order, the best and the second as
        "Auto" picks them, the report's text, the standards left out, the names listed twice.

    Raises
    ------
    SpectrumError
        With the program's message when the spectrum has fewer than two points, covers too
        little of 3800 to 4610 angstrom; with the index where its wavelengths fall
        out of order.
    ClassifyError, StandardsNotFoundError
        The list or the standards folder cannot be read (StandardsNotFoundError, also a
        FileNotFoundError, when it does not exist).
    TypeError, ValueError
        A bad argument, named.

    Warns
    -----
    KorvaWarning
        The figures may rank nothing: the spectrum's flux level lies far below or above every
        standard's (flux-calibrated or in counts, where the standards are normalised), or no
        standard differs from it by less than 10000, or the lowest figure is tied: it names
        prepare=True.

    Notes
    -----
    Releases the GIL while it works, so threads classify in parallel.
    """
    # The engine's preparation needs the order first; without it, the C++ call looks at the
    # order itself, with the GIL released.
    wave, values = spectrum_arrays(wavelength, flux, vacuum, name, check_order=prepare)
    if prepare:
        wave, values = _korva.prepare_spectrum(wave, values)
    if standards_list is None:
        standards_list = _korva.list_name_for(path_bytes(name, "name"))
    if not isinstance(standards_list, Standards):
        standards_list = Standards(standards_list, standards_dir)
    report, figures, lags, best, second, cut, doubt, disorder = \
        standards_list._prepared.classify(wave, values, path_bytes(name, "name"))
    if disorder is not None:
        raise disorder_error(name, wave, disorder)
    if cut:
        warnings.warn("%s %s" % (name, _korva.partly_read_reason()), SpectrumWarning,
                      stacklevel=2)
    _warn_of_doubt(name, doubt)
    return Classification(standards_list._compared, figures, lags,
                          best if best >= 0 else None, second if second >= 0 else None,
                          os.fsdecode(report), standards_list._skipped, standards_list._repeated,
                          cut, name)
