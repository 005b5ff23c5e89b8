"""Spectrum1D and astropy quantities: units converted to angstrom, vacuum converted to air only
when asked, the mask honoured; read_spectrum1d beside read_spectrum and beside specutils' own
loaders; skipped where specutils is not installed."""
import warnings

import numpy as np
import pytest

import korva
from conftest import SOURCE_DIR

units = pytest.importorskip("astropy.units")
specutils = pytest.importorskip("specutils")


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


ARCHIVES = SOURCE_DIR / ".." / "shared" / "archives"


def test_read_spectrum1d_holds_what_read_spectrum_reads_and_says_how(demo, tmp_path):
    for path in [demo / "hd_g8iii.rec", demo / "fits" / "g2v_image_linear.fits",
                 demo / "fits" / "g2v_loglam_vacuum.fits"]:
        wavelength, flux = korva.read_spectrum(path)
        spectrum = korva.read_spectrum1d(path)
        assert spectrum.spectral_axis.unit == units.AA and spectrum.meta["medium"] == "air"
        np.testing.assert_array_equal(spectrum.spectral_axis.value, wavelength)
        np.testing.assert_array_equal(spectrum.flux.value, flux)
        assert not spectrum.mask.any() and spectrum.meta["path"] == str(path)
        assert ("vacuum_to_air" in spectrum.meta) == (path.name == "g2v_loglam_vacuum.fits")
        assert spectrum.meta["format"] == ("text" if path.suffix == ".rec" else "fits")
        assert korva.classify(spectrum, standards_list=demo / "stan.nor",
                              standards_dir=demo / "standards") == korva.classify(
            wavelength, flux, demo / "stan.nor", demo / "standards")
    # The primary header, of a gzip-compressed file too, as astropy reads it.
    fits = pytest.importorskip("astropy.io.fits")
    for name in ["g2v_image_linear.fits", "g2v_image_linear.fits.gz"]:
        header = korva.read_spectrum1d(demo / "fits" / name).meta["header"]
        assert header == fits.getheader(demo / "fits" / name)
        assert header["OBJECT"].startswith("KORVA demo")
    # The flux unit the header names.
    image = fits.PrimaryHDU(np.linspace(1.0, 2.0, 900).astype(np.float32))
    image.header.update(CRVAL1=3750.0, CDELT1=1.0, CRPIX1=1.0, BUNIT="erg/(s cm2 Angstrom)")
    image.writeto(tmp_path / "calibrated.fits")
    spectrum = korva.read_spectrum1d(tmp_path / "calibrated.fits")
    assert spectrum.flux.unit == units.erg / units.s / units.cm ** 2 / units.AA


def _specutils(path, form):
    """What specutils' own loader `form` reads from path."""
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return specutils.Spectrum1D.read(path, format=form)


# SDSS's and_mask bits that make a pixel unusable: FULLREJECT, NOSKY, BRIGHTSKY, NODATA and
# COMBINEREJ; the others only inform.
_SDSS_UNUSABLE = sum(1 << bit for bit in (18, 22, 23, 24, 25))


def _sdss_usable(path):
    from astropy.io import fits
    with fits.open(path) as hdus:
        return (hdus[1].data["and_mask"] & _SDSS_UNUSABLE) == 0


def test_read_spectrum1d_against_specutils_own_loaders(demo):
    """Where specutils reads the layout, both give the same pixels, but for three reasons:
    the program gives air wavelengths (specutils keeps SDSS's vacuum ones), it leaves out the
    pixels the file marks bad (specutils masks them, and masks every and_mask bit where the
    program leaves out only the bits that make a pixel unusable), and specutils' wcs1d-fits takes
    a DC-FLAG = 1 axis as linear (its values are the log10 of the wavelength)."""
    cases = [(demo / "fits" / "g2v_image_linear.fits", "wcs1d-fits", lambda w: w),
             (demo / "fits" / "g2v_image_linear.fits.gz", "wcs1d-fits", lambda w: w),
             (demo / "fits" / "g2v_image_log.fits", "wcs1d-fits", lambda w: 10 ** w),
             (ARCHIVES / "sdss-spec-0266-51602-0013.fits", "SDSS-III/IV spec",
              korva.vacuum_to_air)]
    for path, form, to_ours in cases:
        if not path.is_file():
            continue
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", korva.SpectrumWarning)  # the pixels left out
            ours = korva.read_spectrum1d(path)
        theirs = _specutils(path, form)
        kept = np.ones(len(theirs.flux), dtype=bool)
        if form.startswith("SDSS"):
            kept &= _sdss_usable(path)
        elif theirs.mask is not None:
            kept &= ~np.asarray(theirs.mask)
        if theirs.uncertainty is not None:
            kept &= theirs.uncertainty.array != 0
        theirs_wavelength = to_ours(theirs.spectral_axis.to_value(units.AA)[kept])
        usable = ~ours.mask
        np.testing.assert_allclose(ours.spectral_axis.value[usable], theirs_wavelength, rtol=2e-7,
                                   err_msg=path.name)
        np.testing.assert_allclose(ours.flux.value[usable], theirs.flux.value[kept], rtol=1e-6,
                                   err_msg=path.name)
        assert ours.flux.unit == theirs.flux.unit, path.name


def test_the_vacuum_to_air_formula_is_edlen_1953_as_specutils_names_it():
    wcs_utils = pytest.importorskip("specutils.utils.wcs_utils")
    vacuum = np.array([3000.0, 4000.0, 6563.0]) * units.AA
    ours = korva.vacuum_to_air(vacuum)
    np.testing.assert_allclose(ours.value, wcs_utils.vac_to_air(vacuum, method="Edlen1953").value,
                               rtol=1e-12)
    # specutils' default formula differs by 0.06 angstrom at 4000 angstrom.
    default = wcs_utils.vac_to_air(4000 * units.AA)
    assert (korva.vacuum_to_air(4000 * units.AA) - default).to_value(units.AA) == pytest.approx(
        0.062, abs=0.001)


def test_the_pixels_a_layout_leaves_out_are_masked_and_the_uncertainty_comes_with_them():
    fixtures = SOURCE_DIR / "tests" / "workspace" / "fixtures" / "fits"
    cases = [fixtures / "archive_lamost_dr8_table.fits", fixtures / "archive_sdss_spplate.fits",
             ARCHIVES / "sdss-spec-0266-51602-0013.fits",
             ARCHIVES / "lamost-dr7-spec-58397-EG014118N254444M01_sp03-031.fits"]
    for path in cases:
        if not path.is_file():
            continue
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", korva.SpectrumWarning)
            wavelength, flux = korva.read_spectrum(path)
            spectrum = korva.read_spectrum1d(path)
        kept = ~spectrum.mask
        assert spectrum.mask.any(), path.name
        np.testing.assert_array_equal(spectrum.spectral_axis.value[kept], wavelength)
        np.testing.assert_array_equal(spectrum.flux.value[kept], flux)
        assert np.all(np.diff(spectrum.spectral_axis.value) > 0), path.name
        sigma = spectrum.uncertainty.array
        assert sigma.shape == flux.shape[:0] + spectrum.flux.shape, path.name
        assert np.all(np.isfinite(sigma[kept]) & (sigma[kept] > 0)), path.name
        assert spectrum.uncertainty.unit == spectrum.flux.unit


def test_the_spectral_axis_model_maps_pixels_to_the_axis_and_back(demo, tmp_path):
    """The coordinate model read_spectrum1d gives the axis serves specutils as its own does:
    pixels to wavelengths, any spectral unit back to pixels, slicing by wavelength, arithmetic,
    resampling; a falling axis too; and the spectrum pickles, for a process pool."""
    import pickle

    from specutils.manipulation import FluxConservingResampler

    falling = tmp_path / "falling.txt"
    wavelength, flux = korva.read_spectrum(demo / "hd_g8iii.rec")
    np.savetxt(falling, np.c_[wavelength[::-1], flux[::-1]], fmt="%.2f %.6f")
    for path in [demo / "hd_g8iii.rec", demo / "fits" / "g2v_image_log.fits", falling]:
        spectrum = korva.read_spectrum1d(path)
        axis = spectrum.spectral_axis
        pixels = np.arange(len(axis))
        np.testing.assert_array_equal(spectrum.wcs.pixel_to_world(pixels).to_value(units.AA),
                                      axis.value, err_msg=path.name)
        at = len(axis) // 3
        back = spectrum.wcs.world_to_pixel(axis[at].to(units.nm))
        assert back == pytest.approx(at, abs=1e-6), path.name
        low, high = np.sort(axis.value[[at, at + 50]])
        part = spectrum[low * units.AA:high * units.AA]
        assert part.spectral_axis.unit == units.AA
        assert np.all((part.spectral_axis.value >= low) & (part.spectral_axis.value <= high + 1))
        np.testing.assert_array_equal(spectrum[10:20].spectral_axis.value, axis.value[10:20])
        doubled = spectrum + spectrum
        np.testing.assert_array_equal(doubled.spectral_axis.value, axis.value)
        assert doubled.spectral_axis.unit == units.AA
        copied = pickle.loads(pickle.dumps(spectrum))
        np.testing.assert_array_equal(copied.spectral_axis.value, axis.value)
        np.testing.assert_array_equal(copied.flux.value, spectrum.flux.value)
        assert copied.meta.keys() == spectrum.meta.keys()
    rising = korva.read_spectrum1d(demo / "hd_g8iii.rec")
    grid = np.linspace(4000.0, 4500.0, 11) * units.AA
    resampled = FluxConservingResampler()(rising, grid)
    assert np.all(np.isfinite(resampled.flux.value))
