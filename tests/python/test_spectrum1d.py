"""Spectrum1D and astropy quantities: units converted to angstrom, vacuum converted to air only
when asked, the mask honoured; skipped where specutils is not installed."""
import numpy as np
import pytest

import korva

units = pytest.importorskip("astropy.units")
specutils = pytest.importorskip("specutils")


@pytest.fixture(scope="module")
def program(demo):
    return korva.read_spectrum(demo / "hd_g8iii.rec")


def _classify(demo, *arguments, **keywords):
    return korva.classify(*arguments, standards_list=demo / "stan.rec",
                          standards_dir=demo / "standards", name="hd_g8iii.rec", **keywords)


def test_a_spectrum1d_in_any_spectral_unit_gives_the_arrays_result(demo, program):
    wavelength, flux = program
    expected = _classify(demo, wavelength, flux)
    in_angstrom = specutils.Spectrum1D(flux=flux * units.dimensionless_unscaled,
                                       spectral_axis=wavelength * units.AA)
    assert _classify(demo, in_angstrom) == expected
    in_nm = specutils.Spectrum1D(flux=flux * units.Jy,
                                 spectral_axis=(wavelength.astype(np.float64) / 10) * units.nm)
    assert _classify(demo, in_nm) == expected
    assert _classify(demo, wavelength.astype(np.float64) / 1e4 * units.um, flux) == expected
    # A frequency axis runs the other way; it is turned round.
    frequency = (wavelength.astype(np.float64) * units.AA).to(units.Hz,
                                                             equivalencies=units.spectral())
    in_hz = specutils.Spectrum1D(flux=flux[::-1] * units.Jy, spectral_axis=frequency[::-1])
    assert _classify(demo, in_hz).best == expected.best
    with pytest.raises(TypeError):
        korva.classify(in_angstrom, flux)


def test_vacuum_wavelengths_are_converted_to_air_when_said(demo, program):
    wavelength, flux = program
    air = wavelength.astype(np.float64)
    # Air to vacuum by inverting the reader's formula, a few steps of refinement.
    vacuum = air.copy()
    for _ in range(4):
        vacuum += air - korva.vacuum_to_air(vacuum)
    spectrum = specutils.Spectrum1D(flux=flux * units.Jy, spectral_axis=vacuum * units.AA)
    expected = _classify(demo, wavelength, flux)
    assert _classify(demo, spectrum, vacuum=True) == expected
    taken_as_air = _classify(demo, spectrum)
    assert taken_as_air.best.lag != expected.best.lag


def test_masked_points_are_left_out(demo, program):
    wavelength, flux = program
    spiked = flux.copy()
    spiked[400:420] = 50.0
    mask = np.zeros(flux.size, dtype=bool)
    mask[400:420] = True
    masked = specutils.Spectrum1D(flux=spiked * units.Jy, spectral_axis=wavelength * units.AA,
                                  mask=mask)
    kept = ~mask
    assert _classify(demo, masked) == _classify(demo, wavelength[kept], flux[kept])
