"""Turning what a caller hands over (numpy arrays of any real dtype, astropy quantities, a
specutils Spectrum1D) into the float32 wavelength (angstrom, air) and flux arrays the C++ core
reads. specutils and astropy are only imported when such objects are given."""
import numpy as np

from . import _korva


def _is_spectrum(value):
    """Whether value looks like a specutils Spectrum1D (or Spectrum): it has a spectral axis and
    a flux."""
    return hasattr(value, "spectral_axis") and hasattr(value, "flux")


def _real_array(values, what):
    """values as a one-dimensional float64 array; TypeError for non-real dtypes."""
    array = np.asarray(values)
    if array.dtype.kind not in "fiu":
        raise TypeError("%s must hold real numbers, not %s" % (what, array.dtype))
    if array.ndim != 1:
        raise ValueError("%s must be one-dimensional, not of shape %s" % (what, array.shape))
    return array


def _angstrom(wavelength):
    """A quantity's spectral values (wavelength, frequency, energy or wavenumber) in angstrom."""
    from astropy import units as u

    return u.Quantity(wavelength).to_value(u.AA, equivalencies=u.spectral())


def spectrum_arrays(wavelength, flux=None, vacuum=False):
    """The (wavelength, flux) float32 arrays of a program spectrum given either as a Spectrum1D
    alone or as two sequences; the wavelength in angstrom in air."""
    if _is_spectrum(wavelength):
        if flux is not None:
            raise TypeError("give a Spectrum1D alone, without flux")
        spectrum = wavelength
        flux_values = np.asarray(getattr(spectrum.flux, "value", spectrum.flux), dtype=np.float64)
        if flux_values.ndim != 1:
            raise ValueError("one spectrum at a time: the flux has shape %s" % (flux_values.shape,))
        mask = getattr(spectrum, "mask", None)
        if mask is not None:
            flux_values = np.where(np.asarray(mask, dtype=bool), np.nan, flux_values)
        wave = np.asarray(_angstrom(spectrum.spectral_axis), dtype=np.float64)
        # A frequency or energy axis ascends the other way; arrays, like files, stay as given.
        if wave.size > 1 and wave[0] > wave[-1]:
            wave, flux_values = wave[::-1], flux_values[::-1]
    else:
        if flux is None:
            raise TypeError("flux is missing: give wavelength and flux, or a Spectrum1D")
        if hasattr(wavelength, "unit"):
            wavelength = _angstrom(wavelength)
        wave = _real_array(wavelength, "wavelength").astype(np.float64)
        flux_values = _real_array(getattr(flux, "value", flux), "flux").astype(np.float64)
        if wave.shape != flux_values.shape:
            raise ValueError("wavelength and flux differ in length: %d and %d"
                             % (wave.size, flux_values.size))
    if vacuum:
        wave = _korva.vacuum_to_air(wave)
    return wave.astype(np.float32), flux_values.astype(np.float32)
