"""korva.read_spectrum: the classification's reader, its messages and its limit."""
import os
import warnings

import numpy as np
import pytest

import korva
from conftest import SOURCE_DIR


def test_text_and_every_fits_layout_of_the_demo(demo):
    wavelength, flux = korva.read_spectrum(demo / "g2v_demo.txt")
    assert wavelength.dtype == np.float32 and flux.dtype == np.float32
    assert wavelength.shape == flux.shape and wavelength.size > 100
    fits = sorted((demo / "fits").iterdir())
    assert len(fits) >= 6
    for path in fits:
        w, f = korva.read_spectrum(path)
        assert w.dtype == np.float32 and f.dtype == np.float32 and w.size == f.size > 100, path
        assert np.all(np.diff(w) > 0), path
        # Every layout holds the same G2 V star over the classification's range, in air.
        assert w[0] < 3800 and w[-1] > 4610, path
    plain = korva.read_spectrum(demo / "fits" / "g2v_image_linear.fits")
    packed = korva.read_spectrum(demo / "fits" / "g2v_image_linear.fits.gz")
    assert all(np.array_equal(a, b) for a, b in zip(plain, packed))


def test_a_vacuum_table_comes_back_in_air(demo):
    grid = np.arange(3850.0, 4550.0, 0.5)
    air = np.interp(grid, *korva.read_spectrum(demo / "fits" / "g2v_image_linear.fits"))
    wavelength, flux = korva.read_spectrum(demo / "fits" / "g2v_loglam_vacuum.fits")
    assert np.abs(np.interp(grid, wavelength, flux) - air).max() < 1e-3
    # Left in vacuum, the lines would lie about 1.1 angstrom redder.
    assert np.abs(np.interp(grid, wavelength + 1.1, flux) - air).max() > 0.05


def test_failures_raise_with_the_programs_messages(tmp_path, run_program):
    os.mkfifo(tmp_path / "fifo.rec")
    (tmp_path / "truncated.fits").write_bytes(b"SIMPLE  =                    T" + b" " * 50)
    (tmp_path / "locked.rec").write_text("4000 1\n4001 1\n")
    os.chmod(tmp_path / "locked.rec", 0)
    (tmp_path / "flat.rec").write_text("3700 1\n4700 1\n")
    (tmp_path / "stan.rec").write_text("flat.rec\n")
    names = ["missing.rec", "fifo.rec", "truncated.fits"] + (
        ["locked.rec"] if os.geteuid() != 0 else [])
    done = run_program(["--out", "out", "--summary", "summary.tsv", "flat.rec", *names],
                       cwd=tmp_path)
    said = {line.split(": ")[1]: line[len("korva-classify: "):]
            for line in done.stderr.decode().splitlines()}
    for name in names:
        with pytest.raises(korva.SpectrumError) as raised:
            korva.read_spectrum(tmp_path / name)
        assert str(raised.value) == str(tmp_path / said[name]), name
    with pytest.raises(korva.SpectrumError, match="cannot be read: it is not a regular file"):
        korva.read_spectrum(tmp_path)
    # A NUL byte would end the name early, naming another file.
    with pytest.raises(ValueError, match="null byte"):
        korva.read_spectrum(str(tmp_path / "flat.rec") + "\0.fits")


def test_a_file_without_data_lines_is_an_error(tmp_path):
    path = tmp_path / "notes.txt"
    path.write_text("# only a comment\nno numbers here\n")
    with pytest.raises(korva.SpectrumError, match="holds no spectrum: no line begins with two"):
        korva.read_spectrum(path)
    assert issubclass(korva.SpectrumError, korva.KorvaError)


def test_every_sample_is_read_however_many(tmp_path):
    path = tmp_path / "long.rec"
    path.write_text("".join("%.2f 1\n" % (3000 + 0.1 * i) for i in range(40000)))
    wavelength, _ = korva.read_spectrum(path)
    assert wavelength.size == 40000 and wavelength[-1] == np.float32("6999.90")


def test_vacuum_to_air_is_the_readers_formula():
    air = korva.vacuum_to_air(np.array([1500.0, 5000.0, np.nan]))
    assert air[0] == 1500.0 and np.isnan(air[2])
    assert abs(air[1] - 4998.605) < 0.01
    assert korva.vacuum_to_air([[5000.0]]).shape == (1, 1)


def test_every_fits_fixture_reads_or_fails_as_the_program_says(tmp_path, run_program):
    fixtures = SOURCE_DIR / "tests" / "workspace" / "fixtures" / "fits"
    if not fixtures.is_dir():
        pytest.skip("no FITS fixtures")
    (tmp_path / "flat.rec").write_text("3700 1\n4700 1\n")
    (tmp_path / "stan.rec").write_text("flat.rec\n")
    done = run_program(["--out", "out", "--summary", "summary.tsv", fixtures], cwd=tmp_path)
    unreadable = {}
    for line in done.stderr.decode().splitlines():
        path, _, reason = line[len("korva-classify: "):].partition(": ")
        if reason.startswith("cannot be read"):
            unreadable[path] = reason
    assert unreadable
    for path in sorted(fixtures.iterdir()):
        if str(path) in unreadable:
            with pytest.raises(korva.SpectrumError) as raised:
                korva.read_spectrum(path)
            assert str(raised.value) == "%s: %s" % (path, unreadable[str(path)])
        else:
            with warnings.catch_warnings():
                warnings.simplefilter("ignore", korva.SpectrumWarning)
                wavelength, flux = korva.read_spectrum(path)
            assert wavelength.size == flux.size > 0, path
    with pytest.warns(korva.SpectrumWarning):
        korva.read_spectrum(fixtures / "archive_sdss_spspec.fit")


def test_a_file_of_several_spectra_is_read_by_the_one_asked_for():
    fixtures = SOURCE_DIR / "tests" / "workspace" / "fixtures" / "fits"
    plate = fixtures / "archive_sdss_spplate.fits"
    with warnings.catch_warnings(record=True) as said:
        warnings.simplefilter("always")
        first = korva.read_spectrum(plate)
    assert any("fibre 1 was read" in str(w.message) for w in said)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", korva.SpectrumWarning)
        second = korva.read_spectrum(plate, fiber=2)
        assert not np.array_equal(first[1], second[1])
        spectrum = korva.read_spectrum1d(plate, fiber=2)
        np.testing.assert_array_equal(spectrum.flux.value[~spectrum.mask], second[1])
        apall = fixtures / "archive_iraf_equispec_apall.fits"
        assert not np.array_equal(korva.read_spectrum(apall)[1],
                                  korva.read_spectrum(apall, band=2)[1])
    with pytest.raises(korva.SpectrumError, match="fibre 99"):
        korva.read_spectrum(plate, fiber=99)
    for bad, error in [(0, ValueError), (1.5, TypeError), (True, TypeError)]:
        with pytest.raises(error, match="fiber"):
            korva.read_spectrum(plate, fiber=bad)


def test_a_text_larger_than_a_spectrum_may_be_is_refused_by_its_size(tmp_path):
    huge = tmp_path / "huge.txt"
    with open(huge, "wb") as file:
        file.truncate(8 << 30)
    with pytest.raises(korva.SpectrumError, match="longer than 128 MB"):
        korva.read_spectrum(huge)
