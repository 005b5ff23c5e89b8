"""What once gave a wrong answer without a word: masked points of numpy masked arrays, units of
quantities, a flux level the standards' cannot be compared with, and fluxes that overflow."""
import warnings

import numpy as np
import pytest

import korva


@pytest.fixture(scope="module")
def standards(demo):
    return korva.Standards(demo / "stan.rec", demo / "standards")


def _quietly(call, *arguments, **keywords):
    """The call's result, failing the test on any warning."""
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        return call(*arguments, **keywords)


def test_a_masked_arrays_mask_leaves_its_points_out(program, standards):
    wavelength, flux = program
    spiked = flux.copy()
    spiked[400:420] = 50.0
    mask = np.zeros(flux.size, dtype=bool)
    mask[400:420] = True
    expected = korva.classify(wavelength[~mask], flux[~mask], standards)
    assert korva.classify(wavelength, np.ma.masked_array(spiked, mask), standards) == expected
    shifted = wavelength.copy()
    shifted[400:420] = 9000.0  # would break the order if it were kept
    assert korva.classify(np.ma.masked_array(shifted, mask), spiked, standards) == expected
    typed = korva.type_spectrum(wavelength, np.ma.masked_array(spiked, mask))
    assert typed == korva.type_spectrum(wavelength[~mask], flux[~mask])


def test_quantities_are_converted_by_their_units():
    units = pytest.importorskip("astropy.units")
    air_angstrom = korva.vacuum_to_air(np.array([4000.0, 6563.0]))
    for vacuum in [[400.0, 656.3] * units.nm, [4000.0, 6563.0] * units.AA,
                   [0.4, 0.6563] * units.um]:
        air = korva.vacuum_to_air(vacuum)
        assert air.unit == vacuum.unit
        np.testing.assert_allclose(air.to_value(units.AA), air_angstrom, rtol=1e-12)
    assert korva.vacuum_to_air(400 * units.nm).to_value(units.AA) == pytest.approx(
        korva.vacuum_to_air(np.array([4000.0]))[0], rel=1e-12)


def test_a_dimensionless_flux_is_taken_in_plain_ratios(program, standards):
    units = pytest.importorskip("astropy.units")
    wavelength, flux = program
    expected = korva.classify(wavelength, flux, standards)
    in_percent = (flux.astype(np.float64) * 100) * units.percent
    assert korva.classify(wavelength * units.AA, in_percent, standards) == expected


def test_a_flux_level_far_from_the_standards_warns_and_prepare_mends_it(program, standards):
    wavelength, flux = program
    prepared = _quietly(korva.classify, wavelength, flux, standards, prepare=True)
    cases = [(1e-14, "its flux level, 9.9e-15 .* lies far below the standards' levels"),
             (1e4, "its flux level, 9.9e\\+03 .* lies far above the standards' levels"),
             (1e18, "no standard differs from it by less than 10000")]  # inf figures
    for scale, said in cases:
        with pytest.warns(korva.KorvaWarning, match="^star: %s.*prepare=True" % said):
            korva.classify(wavelength, flux * scale, standards, name="star")
        again = _quietly(korva.classify, wavelength, flux * scale, standards, prepare=True)
        assert again.best == prepared.best
        assert all(np.isfinite(entry.figure) for entry in again.entries)
    # A flux within the comparison's range, and the standards' own level, say nothing.
    assert _quietly(korva.classify, wavelength, flux, standards).best.name == "g5iii.rec"


def test_fluxes_beyond_single_precision_are_refused_not_made_infinite(program, standards):
    wavelength, flux = program
    with pytest.raises(korva.SpectrumError, match="beyond the single precision"):
        korva.classify(wavelength, flux.astype(np.float64) * 1e40, standards, name="star")
