"""The typing engine from Python: korva.type_spectrum and korva.type_many give the fields of the
row korva-type writes for a spectrum, numbers as floats."""
import collections
import functools
import os
from typing import Any, Dict, List, Optional, Sequence

from . import _korva
from ._inputs import is_spectrum, spectrum_arrays
from ._progress import Progress, finish, reporter
from ._reading import PathLike
from ._tables import rows_table

_COLUMNS = _korva.TYPE_SUMMARY_HEADER.split("\t")


class TypeResult(collections.namedtuple("TypeResult", _COLUMNS + ["typed", "reason"])):
    """A spectrum typed as korva-type types it: the columns of its summary row, the words as
    text ("" when unknown) and the numbers as floats (NaN when unknown), then `typed` and the
    `reason` it could not be typed ("" when it was)."""

    __slots__ = ()

    def table_names(self) -> List[str]:
        """The columns of table_row: those of korva-type's summary."""
        return list(_COLUMNS)

    def table_row(self) -> Dict[str, Any]:
        """The result's cells by column name."""
        return {name: getattr(self, name) for name in _COLUMNS}

    def to_table(self):
        """An astropy Table of one row, with units (teff K, logg and feh dex, rv_kms km/s,
        fwhm_A angstrom); korva.to_table makes one table of many results."""
        return rows_table([self.table_row()], self.table_names())


def _shipped_reference() -> str:
    """The reference library shipped with the program: under the prefix's share/korva when the
    package is installed, beside the typing engine in a build tree."""
    return os.fsdecode(_korva.shipped_reference())


@functools.lru_cache(maxsize=8)
def _library(path: str):
    """The library at path, read once and kept for later calls."""
    return _korva.Reference(os.fsencode(path))


def _reference(reference: Optional[PathLike]):
    """The library a call names: None for the shipped one, else a path."""
    return _library(os.path.abspath(_shipped_reference() if reference is None else reference))


def _result(name: str, typed) -> TypeResult:
    """A TypeResult from the module's (typed, reason, values), the words decoded."""
    done, reason, values = typed
    values = [os.fsdecode(value) if isinstance(value, bytes) else value for value in values]
    return TypeResult(name, *values, done, os.fsdecode(reason))


def type_spectrum(wavelength: Any, flux: Any = None, reference: Optional[PathLike] = None, *,
                  name: str = "spectrum", vacuum: bool = False) -> TypeResult:
    """Type a spectrum with the typing engine, as korva-type types a file of these points.

    Parameters
    ----------
    wavelength, flux : array_like, astropy Quantity or specutils Spectrum1D
        As `classify` takes them: any real dtype, masked points left out, a Quantity in any
        spectral unit, or a Spectrum1D alone.
    reference : path, optional
        A reference library (.korvaref); None takes the one shipped with the program. A library
        is read once and kept for later calls.
    name : str
        The input's name in the row.
    vacuum : bool
        True when the wavelengths are in vacuum: they are converted to air first.

    Returns
    -------
    TypeResult
        The columns of the summary row korva-type writes (type, teff, logg, feh, rv_kms, ...),
        numbers as floats, `typed`, and the `reason` when it could not be typed.

    Notes
    -----
    Releases the GIL while it works.
    """
    wave, values = spectrum_arrays(wavelength, flux, vacuum, name)
    return _result(name, _reference(reference).type(os.fsencode(name), wave, values))


def _threads(jobs: Any) -> int:
    """The threads a call's jobs asks for (0: one per core); ValueError naming the argument
    for anything but a whole number of at least 0."""
    if isinstance(jobs, bool) or not isinstance(jobs, int) or jobs < 0:
        raise ValueError("jobs must be a whole number of at least 0, not %r" % (jobs,))
    return jobs or os.cpu_count() or 1


def _item_arrays(index: int, spectrum: Any, vacuum: bool, name: str):
    """The arrays of item `index` of type_many's spectra; errors name the item."""
    try:
        if is_spectrum(spectrum):
            return spectrum_arrays(spectrum, None, vacuum, name)
        if isinstance(spectrum, (str, bytes, os.PathLike)) or not hasattr(spectrum, "__len__") \
                or len(spectrum) != 2:
            raise TypeError("give a (wavelength, flux) pair or a Spectrum1D, not %s"
                            % type(spectrum).__name__)
        return spectrum_arrays(spectrum[0], spectrum[1], vacuum, name)
    except (TypeError, ValueError) as error:
        raise type(error)("spectra[%d]: %s" % (index, error)) from error


def type_many(spectra: Sequence[Any], reference: Optional[PathLike] = None, *,
              names: Optional[Sequence[str]] = None, jobs: int = 0, vacuum: bool = False,
              progress: Progress = None) -> List[TypeResult]:
    """Type many spectra on threads, with the GIL released.

    Parameters
    ----------
    spectra : sequence
        (wavelength, flux) pairs or Spectrum1D objects.
    reference : path, optional
        As for `type_spectrum`.
    names : sequence of str, optional
        Their names for the rows; default "spectrum 1", "spectrum 2", ...
    jobs : int
        Worker threads; 0 for one per core.
    vacuum : bool
        True when every spectrum's wavelengths are in vacuum.
    progress : None, True or callable
        Called as progress(done, total) as the spectra are typed, on the calling thread; True
        shows a tqdm bar where tqdm is installed.

    Returns
    -------
    list of TypeResult
        In the order given, each what `type_spectrum` gives for it; korva.to_table makes one
        table of them.

    Raises
    ------
    TypeError, ValueError
        For a bad argument, naming it, and for a bad spectrum, naming its index
        ("spectra[3]: ...").
    KeyboardInterrupt
        Ctrl-C stops the run after the spectra being typed; nothing is returned.
    """
    spectra = list(spectra)
    names = list(names) if names is not None else ["spectrum %d" % (i + 1)
                                                   for i in range(len(spectra))]
    if len(names) != len(spectra):
        raise ValueError("names: %d names for %d spectra" % (len(names), len(spectra)))
    threads = _threads(jobs)
    arrays = [(os.fsencode(name),) + _item_arrays(i, spectrum, vacuum, name)
              for i, (name, spectrum) in enumerate(zip(names, spectra))]
    library = _reference(reference)
    report = reporter(progress, "korva.type_many")
    # In parts, so that Ctrl-C (handled when the GIL comes back) and progress come between them.
    part = 16 * threads
    typed = []
    try:
        for first in range(0, len(arrays), part):
            typed += library.type_many(arrays[first:first + part], threads)
            if report is not None:
                report(len(typed), len(arrays))
    finally:
        finish(report)
    return [_result(name, one) for name, one in zip(names, typed)]
