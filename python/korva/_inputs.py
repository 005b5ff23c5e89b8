"""Turning what a caller hands over (numpy arrays of any real dtype, masked arrays, astropy
quantities, a specutils Spectrum1D) into the float32 wavelength (angstrom, air) and flux arrays
the C++ core reads. specutils and astropy are only imported when such objects are given."""
from typing import Any, Optional, Tuple

import numpy as np

from . import _korva
from ._errors import SpectrumError

Arrays = Tuple[np.ndarray, np.ndarray]


def is_spectrum(value: Any) -> bool:
    """Whether value looks like a specutils Spectrum1D (or Spectrum): it has a spectral axis and
    a flux."""
    return hasattr(value, "spectral_axis") and hasattr(value, "flux")


def _masked(values: Any) -> Optional[np.ndarray]:
    """The mask of a numpy masked array as booleans of its shape; None for anything else."""
    return np.ma.getmaskarray(values) if np.ma.isMaskedArray(values) else None


def _real_array(values: Any, what: str) -> np.ndarray:
    """values as a one-dimensional float32 or float64 array (float32 kept as it is, anything
    else as float64), masked elements NaN; TypeError for non-real dtypes, ValueError for another
    shape, each naming the argument."""
    mask = _masked(values)
    array = np.asarray(np.ma.getdata(values) if mask is not None else values)
    if array.dtype.kind not in "fiu":
        raise TypeError("%s must hold real numbers, not %s" % (what, array.dtype))
    if array.ndim != 1:
        raise ValueError("%s must be one-dimensional, not of shape %s" % (what, array.shape))
    if array.dtype != np.float32 or mask is not None:
        array = array.astype(np.float64)
    if mask is not None:
        array[mask] = np.nan
    return array


def angstrom(wavelength: Any) -> np.ndarray:
    """A quantity's spectral values (wavelength, frequency, energy or wavenumber) in angstrom."""
    from astropy import units as u

    return u.Quantity(wavelength).to_value(u.AA, equivalencies=u.spectral())


def _flux_values(flux: Any) -> Any:
    """A flux's values: a dimensionless quantity (percent, ...) as plain ratios, any other
    quantity by its values, as the standards' fluxes have no unit."""
    unit = getattr(flux, "unit", None)
    if unit is None:
        return flux
    from astropy import units as u

    if unit.physical_type == "dimensionless":
        return flux.to_value(u.dimensionless_unscaled)
    return flux.value


def _spectrum_arrays(spectrum: Any) -> Arrays:
    """The wavelength (angstrom, ascending for a frequency axis) and flux of a Spectrum1D, its
    mask leaving points out."""
    flux = _real_array(_flux_values(spectrum.flux), "the Spectrum1D's flux")
    mask = getattr(spectrum, "mask", None)
    if mask is not None:
        flux = np.where(np.asarray(mask, dtype=bool), np.nan, flux)
    wave = np.asarray(angstrom(spectrum.spectral_axis), dtype=np.float64)
    # A frequency or energy axis ascends the other way; arrays, like files, stay as given.
    if wave.size > 1 and wave[0] > wave[-1]:
        wave, flux = wave[::-1], flux[::-1]
    return wave, flux


def disorder_error(name: str, wave: np.ndarray, disorder: Tuple[int, int]) -> SpectrumError:
    """The SpectrumError for wavelengths that fall: `disorder` is (at, before), the first kept
    point below the kept one before it, as the core finds it (order_break); the wavelengths are
    written with the fewest digits that give their float32 values back."""
    at, before = disorder
    return SpectrumError("%s: the wavelengths are out of order at index %d: %s after %s at index "
                         "%d" % (name, at, np.float32(wave[at]), np.float32(wave[before]), before))


def spectrum_arrays(wavelength: Any, flux: Any = None, vacuum: bool = False,
                    name: str = "spectrum", check_order: bool = True) -> Arrays:
    """The (wavelength, flux) float32 arrays of a program spectrum given either as a Spectrum1D
    alone or as two sequences; the wavelength in angstrom in air. Masked or non-finite points
    become NaN (left out by the core); wavelengths out of order among the points kept raise
    SpectrumError, unless `check_order` is False for a caller whose C++ call looks itself,
    without the GIL (a grid made of shuffled points is a wrong spectrum)."""
    if is_spectrum(wavelength):
        if flux is not None:
            raise TypeError("flux: give a Spectrum1D alone, without flux")
        wave, values = _spectrum_arrays(wavelength)
    else:
        if flux is None:
            raise TypeError("flux is missing: give wavelength and flux, or a Spectrum1D")
        if hasattr(wavelength, "unit"):
            mask = _masked(wavelength)
            wavelength = angstrom(wavelength)
            if mask is not None:
                wavelength = np.ma.masked_array(wavelength, mask)
        wave = _real_array(wavelength, "wavelength")
        values = _real_array(_flux_values(flux), "flux")
        if wave.shape != values.shape:
            raise ValueError("wavelength and flux differ in length: %d and %d"
                             % (wave.size, values.size))
    if vacuum:
        wave = _korva.vacuum_to_air(wave)
    wave, values = wave.astype(np.float32, copy=False), _float32(values, name)
    if check_order:
        disorder = _korva.order_break(wave, values)
        if disorder is not None:
            raise disorder_error(name, wave, disorder)
    return wave, values


def _float32(values: np.ndarray, name: str) -> np.ndarray:
    """Fluxes as float32; those beyond its range are refused rather than made infinite."""
    if values.dtype == np.float32:
        return values
    largest = np.max(np.abs(values), initial=0.0, where=np.isfinite(values))
    if largest > np.finfo(np.float32).max:
        raise SpectrumError("%s: flux values up to %g lie beyond the single precision the "
                            "comparison works in; divide the flux by a constant" % (name, largest))
    return values.astype(np.float32, copy=False)
