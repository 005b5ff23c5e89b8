"""Reading spectrum files with the program's readers: as arrays (read_spectrum) or as a specutils
Spectrum1D (read_spectrum1d); and the readers' vacuum-to-air conversion."""
import functools
import gzip
import numbers
import os
import re
import warnings
from typing import Any, Dict, Optional, Tuple, Union

import numpy as np

from . import _korva
from ._errors import KorvaWarning

#: What a path may be given as.
PathLike = Union[str, bytes, "os.PathLike[str]"]
#: The conversion's name, as meta["vacuum_to_air"] gives it for a converted file.
VACUUM_TO_AIR_FORMULA = "Edlen 1953 as adopted by the IAU (Morton 1991, ApJS 77, 119)"


class SpectrumWarning(KorvaWarning):
    """A spectrum was read with a choice the caller should know of (which part of an archive
    file, or only part of the spectrum); the message says which."""


def path_bytes(path: Any, what: str = "path") -> bytes:
    """A path as the bytes the C++ side opens; ValueError naming the argument for a NUL byte,
    which would end it early and so name another file."""
    encoded = os.fsencode(path)
    if b"\0" in encoded:
        raise ValueError("%s: embedded null byte in the path %r" % (what, path))
    return encoded


def _choice(name: str, value: Optional[int]) -> int:
    """The reader's number for a choice among the spectra of a file: 0 for None (the first)."""
    if value is None:
        return 0
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise TypeError("%s must be a whole number from 1, not %r" % (name, value))
    if not 1 <= value <= 2**31 - 1:
        raise ValueError("%s must be a whole number from 1, not %r" % (name, value))
    return int(value)


def _choices(fiber: Optional[int], aperture: Optional[int],
             band: Optional[int]) -> Tuple[int, int, int]:
    """The fibre, aperture and band a reader call is given (0: the first), each checked."""
    return _choice("fiber", fiber), _choice("aperture", aperture), _choice("band", band)


def _read(path: Any, fiber: Optional[int] = None, aperture: Optional[int] = None,
          band: Optional[int] = None) -> Tuple[np.ndarray, np.ndarray, bool, bool, str]:
    """(wavelength, flux, fits, converted from vacuum, the layout's note or "") of the file,
    warning of its choices."""
    wavelength, flux, cut, note, fits, vacuum = _korva.read_spectrum(
        path_bytes(path), *_choices(fiber, aperture, band))
    return wavelength, flux, fits, vacuum, _warn_of(path, note, cut)


def _warn_of(path: Any, note: bytes, cut: bool) -> str:
    """Warns of what a read left out or chose; gives the layout's note as said ("" for none)."""
    said = "%s: %s." % (os.fsdecode(path), os.fsdecode(note)) if note else ""
    if said:
        warnings.warn(said, SpectrumWarning, stacklevel=4)
    if cut:
        warnings.warn("%s holds more than %d samples; only the first %d were read."
                      % (os.fsdecode(path), _korva.MAX_FITS_SAMPLES, _korva.MAX_FITS_SAMPLES),
                      SpectrumWarning, stacklevel=4)
    return said


def _pixels(path: Any, fiber: Optional[int], aperture: Optional[int], band: Optional[int]):
    """Every pixel of the file on an ascending axis, (wavelength, flux, uncertainty or None, mask,
    fits, vacuum, note), the pixels a FITS layout leaves out masked (a text file's samples, none
    masked); None where the left-out pixels share a wavelength with others (the axis must
    rise)."""
    wavelength, flux, uncertainty, left_out, cut, note, vacuum, fits = \
        _korva.read_spectrum_pixels(path_bytes(path), *_choices(fiber, aperture, band))
    said = _warn_of(path, note, cut)
    if left_out is None:
        return wavelength, flux, None, np.zeros(flux.shape, dtype=bool), fits, vacuum, said
    # Most layouts' pixels ascend already, and need no sorting.
    if not (np.isfinite(wavelength).all() and (wavelength[1:] > wavelength[:-1]).all()):
        on_axis = np.isfinite(wavelength)
        order = np.argsort(wavelength[on_axis], kind="stable")
        wavelength = wavelength[on_axis][order]
        if np.any(np.diff(wavelength) <= 0):
            return None
        flux = flux[on_axis][order]
        left_out = left_out[on_axis][order]
        if uncertainty is not None:
            uncertainty = uncertainty[on_axis][order]
    return wavelength, flux, uncertainty, left_out, fits, vacuum, said


def read_spectrum(path: Any, *, fiber: Optional[int] = None, aperture: Optional[int] = None,
                  band: Optional[int] = None) -> Tuple[np.ndarray, np.ndarray]:
    """Read every sample of the spectrum file at path.

    Parameters
    ----------
    path : str, bytes or os.PathLike
        Two-column text (wavelength in angstrom, flux; lines that do not begin with two numbers
        are left out) or FITS in every layout the program opens (1-D images with a linear or
        logarithmic dispersion, tables with wavelength and flux columns, the archive layouts,
        gzip-compressed files), chosen by the content as the program chooses.
    fiber : int, optional
        The fibre (from 1) of an SDSS spPlate; the first when not given.
    aperture : int, optional
        The aperture (image line, from 1) of an IRAF multispec, equispec or apall image; the
        first when not given.
    band : int, optional
        The band (from 1) of an IRAF apall cube; band 1, the optimal extraction, when not given.

    Returns
    -------
    wavelength, flux : numpy.ndarray of float32
        Every sample, in file order (FITS: ascending), the wavelength in angstrom in air (FITS
        vacuum wavelengths are converted with `vacuum_to_air`).

    Raises
    ------
    SpectrumFileNotFoundError
        The file does not exist (a FileNotFoundError and a SpectrumError); other failures the
        system gives (no permission, an I/O error) raise a SpectrumOSError, an OSError.
    SpectrumError
        The file holds no spectrum that can be read, with the program's message.

    Warns
    -----
    SpectrumWarning
        An archive layout held a choice (which row, which order), or a FITS spectrum held more
        than MAX_FITS_SAMPLES samples and only the first were read.
    """
    wavelength, flux, _, _, _ = _read(path, fiber, aperture, band)
    return wavelength, flux


_FITS_BLOCK = 2880  # bytes of a FITS header block
_FITS_CARD = 80  # bytes of a header card
_END_CARD = re.compile(rb"END {77}")  # the card that ends a header, where it begins a card
_MOST_HEADER_BLOCKS = 1000  # a header longer than this is read by astropy's own opening


def _fits_header(path: Any):
    """The primary header of a FITS file (gzip-compressed too), or None where astropy cannot
    read it. The header blocks are read directly, which costs a fraction of opening the file
    with astropy."""
    from astropy.io import fits

    try:
        with open(os.fsdecode(path), "rb") as plain:
            compressed = plain.read(2) == b"\x1f\x8b"
            plain.seek(0)
            with gzip.GzipFile(fileobj=plain) if compressed else plain as file:
                blocks = []
                while len(blocks) < _MOST_HEADER_BLOCKS:
                    block = file.read(_FITS_BLOCK)
                    fits_so_far = blocks or block.startswith(b"SIMPLE  =")
                    if len(block) < _FITS_BLOCK or not fits_so_far:
                        break
                    blocks.append(block)
                    if any(end.start() % _FITS_CARD == 0 for end in _END_CARD.finditer(block)):
                        return fits.Header.fromstring(b"".join(blocks).decode("ascii"))
        with fits.open(os.fsdecode(path), memmap=False, lazy_load_hdus=True) as hdul:
            return hdul[0].header.copy()
    except (OSError, ValueError, UnicodeDecodeError, EOFError):
        return None


def _flux_unit(header):
    """The flux unit a header names (BUNIT), or dimensionless where it names none that astropy
    knows."""
    text = header.get("BUNIT") if header is not None else None
    return _unit(text.strip() if isinstance(text, str) else "")


@functools.lru_cache(maxsize=64)
def _unit(text: str):
    """The astropy unit a BUNIT value names, dimensionless for none; cached, as astropy's parser
    takes milliseconds over a unit it does not know."""
    from astropy import units as u

    # SDSS writes angstrom "Ang" ("1E-17 erg/cm^2/s/Ang"), a spelling astropy does not read.
    spelled = re.sub(r"\bAng\b", "Angstrom", text)
    try:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", u.UnitsWarning)  # advice on the FITS unit style
            return u.Unit(spelled, parse_strict="raise") if spelled else u.dimensionless_unscaled
    except ValueError:
        return u.dimensionless_unscaled


def read_spectrum1d(path: Any, *, fiber: Optional[int] = None, aperture: Optional[int] = None,
                    band: Optional[int] = None):
    """Read a spectrum file with the program's readers as a specutils Spectrum1D.

    Parameters
    ----------
    path : str, bytes or os.PathLike
        Any file `read_spectrum` reads.
    fiber, aperture, band : int, optional
        Which spectrum of a file that holds several, as for `read_spectrum`.

    Returns
    -------
    specutils.Spectrum1D
        The spectral axis in angstrom, in air; the flux in the unit the FITS header names
        (BUNIT), else dimensionless. A FITS file gives every pixel, those its layout leaves out
        (blank, NaN, a mask bit that makes a pixel unusable, a zero inverse variance) with `mask`
        True, so that ``spectrum.flux[~spectrum.mask]`` is what `read_spectrum` gives;
        `uncertainty` (a StdDevUncertainty, NaN where unknown) where the file holds one (an
        inverse variance, a noise row, an error column or an apall sigma band). A text file gives
        its samples, `mask` all False and no uncertainty. `meta` holds "path", "format" ("fits" or
        "text"), "medium" ("air"), "vacuum_to_air" (the formula, for a file whose vacuum
        wavelengths were converted; else absent), "note" (the layout's choice, "" for none) and,
        for FITS, "header" (the primary header).

    Raises
    ------
    SpectrumError, SpectrumOSError, SpectrumFileNotFoundError
        As `read_spectrum`.
    """
    from astropy import units as u
    from astropy.nddata import StdDevUncertainty
    from specutils import SpectralAxis, Spectrum1D

    from ._spectral_wcs import spectral_axis_wcs

    with warnings.catch_warnings(record=True) as said:
        warnings.simplefilter("always", SpectrumWarning)
        pixels = _pixels(path, fiber, aperture, band)
        if pixels is None:
            wavelength, flux, fits, vacuum, note = _read(path, fiber, aperture, band)
            uncertainty, mask = None, np.zeros(flux.shape, dtype=bool)
        else:
            wavelength, flux, uncertainty, mask, fits, vacuum, note = pixels
    for warning in said:
        warnings.warn(warning.message, warning.category, stacklevel=2)
    meta: Dict[str, Any] = {"path": os.fsdecode(path), "format": "fits" if fits else "text",
                            "medium": "air", "note": note}
    header = _fits_header(path) if fits else None
    if fits:
        meta["header"] = header
    if vacuum:
        meta["vacuum_to_air"] = VACUUM_TO_AIR_FORMULA
    unit = _flux_unit(header)
    # The arrays are this call's own, so the quantities are views of them rather than copies.
    axis = SpectralAxis(wavelength << u.AA)
    return Spectrum1D(flux=flux << unit, spectral_axis=axis, wcs=spectral_axis_wcs(axis),
                      mask=mask, meta=meta,
                      uncertainty=None if uncertainty is None else StdDevUncertainty(
                          uncertainty << unit, copy=False))


def vacuum_to_air(wavelength: Any) -> Any:
    """Air wavelengths of vacuum wavelengths.

    Parameters
    ----------
    wavelength : array_like or astropy Quantity
        Vacuum wavelengths in angstrom, or a Quantity in any spectral unit.

    Returns
    -------
    numpy.ndarray of float64, or Quantity
        The air wavelengths: in angstrom for plain numbers, in the given unit for a Quantity.

    Notes
    -----
    The formula the FITS reader applies to vacuum spectra: Edlen's refractive index of standard
    air (1953) as adopted by the IAU (Morton 1991, ApJS 77, 119). Wavelengths below 2000
    angstrom, and values that are not finite, are returned as they are.
    """
    unit = getattr(wavelength, "unit", None)
    if unit is None:
        return _korva.vacuum_to_air(wavelength)
    from astropy import units as u

    from ._inputs import angstrom

    air = _korva.vacuum_to_air(np.asarray(angstrom(wavelength), dtype=np.float64)) * u.AA
    return air.to(unit, equivalencies=u.spectral())

