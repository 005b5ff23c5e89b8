"""The typing engine from Python: korva.type_spectrum and korva.type_many give the fields of the
row korva-type writes for a spectrum."""
import collections
import functools
import os

from . import _korva
from ._inputs import spectrum_arrays

#: One typed spectrum: the fields of korva-type's summary row as it writes them (text; empty when
#: not typed or unknown), then `typed` and, when not typed, the `reason`.
TypeResult = collections.namedtuple(
    "TypeResult", _korva.TYPE_SUMMARY_HEADER.split("\t") + ["typed", "reason"])
TypeResult.__doc__ = ("A spectrum typed as korva-type types it: %s as its summary row writes "
                      "them, typed, and reason (empty when typed)."
                      % ", ".join(_korva.TYPE_SUMMARY_HEADER.split("\t")))


def _shipped_reference():
    """The reference library shipped with the program: under the prefix's share/korva when the
    package is installed, beside the typing engine in a build tree."""
    package = os.path.dirname(os.path.abspath(__file__))
    places = [os.path.join(package, "..", "..", "..", "..", "share", "korva", "reference"),
              os.path.join(package, "..", "..", "typing", "reference")]
    for place in places:
        path = os.path.normpath(os.path.join(place, _korva.SHIPPED_REFERENCE_NAME))
        if os.path.isfile(path):
            return path
    raise _korva.KorvaError("no reference library installed (looked for %s in %s); give reference"
                            % (_korva.SHIPPED_REFERENCE_NAME,
                               " and ".join(os.path.normpath(p) for p in places)))


@functools.lru_cache(maxsize=8)
def _library(path):
    """The library at path, read once and kept for later calls."""
    return _korva.Reference(os.fsencode(path))


def _reference(reference):
    """The library a call names: None for the shipped one, else a path."""
    return _library(os.path.abspath(_shipped_reference() if reference is None else reference))


def _result(name, typed):
    """A TypeResult from the module's (typed, reason, cells)."""
    done, reason, cells = typed
    return TypeResult(name, *(os.fsdecode(cell) for cell in cells), done, os.fsdecode(reason))


def type_spectrum(wavelength, flux=None, reference=None, *, name="spectrum", vacuum=False):
    """Type a spectrum with the typing engine, as korva-type types a file of these points.

    wavelength, flux: as classify takes them (any real dtype, an astropy Quantity, or a
    specutils Spectrum1D alone; vacuum=True converts vacuum wavelengths to air first).
    reference: the path of a reference library (.korvaref); None takes the one shipped with the
    program. A library is read once and kept for later calls.
    name: the input's name in the row.

    Returns a TypeResult: the fields of the summary row korva-type writes (type, teff, logg,
    feh, rv_kms, quality, nearest, nearest_type, fwhm_A, distance, as text), typed, and the
    reason when it could not be typed. Releases the GIL while it works.
    """
    wave, values = spectrum_arrays(wavelength, flux, vacuum)
    return _result(name, _reference(reference).type(os.fsencode(name), wave, values))


def type_many(spectra, reference=None, *, names=None, jobs=0, vacuum=False):
    """Type many spectra on `jobs` threads (0: one per core), releasing the GIL.

    spectra: a sequence of (wavelength, flux) pairs or of Spectrum1D objects; names: their names
    for the rows (default "spectrum 1", "spectrum 2", ...). Returns a list of TypeResult in the
    order given, each what type_spectrum gives for it.
    """
    spectra = list(spectra)
    names = list(names) if names is not None else ["spectrum %d" % (i + 1)
                                                   for i in range(len(spectra))]
    if len(names) != len(spectra):
        raise ValueError("%d names for %d spectra" % (len(names), len(spectra)))
    if isinstance(jobs, bool) or not isinstance(jobs, int) or jobs < 0:
        raise ValueError("jobs must be a whole number of at least 0, not %r" % (jobs,))
    arrays = []
    for name, spectrum in zip(names, spectra):
        pair = (spectrum,) if hasattr(spectrum, "spectral_axis") else tuple(spectrum)
        arrays.append((os.fsencode(name),) + spectrum_arrays(*pair, vacuum=vacuum))
    typed = _reference(reference).type_many(arrays, jobs)
    return [_result(name, one) for name, one in zip(names, typed)]
