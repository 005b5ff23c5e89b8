"""Errors as Python code catches them: what the system refused is also the OSError of its errno,
a standards list or folder that does not exist raises, argument errors name the argument (and
in type_many the item), and errors pickle, as a process pool sends them back."""
import errno
import os
import pickle

import numpy as np
import pytest

import korva


def test_a_missing_spectrum_is_a_file_not_found_error_with_the_programs_message(tmp_path):
    path = tmp_path / "missing.rec"
    with pytest.raises(FileNotFoundError) as raised:
        korva.read_spectrum(path)
    error = raised.value
    assert isinstance(error, korva.SpectrumError) and isinstance(error, korva.KorvaError)
    assert (error.errno, error.filename) == (errno.ENOENT, str(path))
    assert str(error) == "%s: cannot be read: no such file or directory" % path
    again = pickle.loads(pickle.dumps(error))
    assert type(again) is type(error) and str(again) == str(error)


def test_other_refusals_of_the_system_are_os_errors(tmp_path):
    inside_a_file = tmp_path / "plain.rec" / "star.rec"
    (tmp_path / "plain.rec").write_text("4000 1\n")
    with pytest.raises(korva.SpectrumOSError) as raised:
        korva.read_spectrum(inside_a_file)
    assert isinstance(raised.value, OSError) and raised.value.errno == errno.ENOTDIR
    if os.geteuid() != 0:
        (tmp_path / "locked.rec").write_text("4000 1\n")
        os.chmod(tmp_path / "locked.rec", 0)
        with pytest.raises(PermissionError):
            korva.read_spectrum(tmp_path / "locked.rec")
    # A file the system reads but that holds no spectrum is no OSError.
    (tmp_path / "words.rec").write_text("no numbers\n")
    with pytest.raises(korva.SpectrumError) as raised:
        korva.read_spectrum(tmp_path / "words.rec")
    assert not isinstance(raised.value, OSError)


def test_a_standards_list_or_folder_that_does_not_exist_raises(demo, tmp_path, program):
    wavelength, flux = program
    cases = [(["g5iii.rec"], tmp_path / "no-folder", "the standards folder .*: cannot be read: "
                                                        "no such file or directory$"),
             (tmp_path / "none.rec", demo / "standards", "the standards list .*: cannot be read: "
                                                         "no such file or directory$")]
    for standards_list, folder, said in cases:
        for attempt in (lambda: korva.Standards(standards_list, folder),
                        lambda: korva.classify(wavelength, flux, standards_list, folder)):
            with pytest.raises(korva.StandardsNotFoundError, match="^" + said) as raised:
                attempt()
            assert isinstance(raised.value, FileNotFoundError)
            assert isinstance(raised.value, korva.ClassifyError)
    with pytest.raises(korva.StandardsOSError, match="^the standards folder .*: cannot be read: not a directory$"):
        korva.Standards(["g5iii.rec"], demo / "stan.rec")


def test_argument_errors_name_the_argument(demo, program):
    wavelength, flux = program
    standards = korva.Standards(demo / "stan.rec", demo / "standards")
    cases = [((wavelength, ["a"] * wavelength.size, standards), TypeError, "^flux must hold"),
             ((wavelength[:, None], flux, standards), ValueError, "^wavelength must be one-dim"),
             ((wavelength, flux, 3), TypeError, "^standards_list must be"),
             ((wavelength, flux, ["g5 iii.rec"]), ValueError, "^standards_list: a standard's")]
    for arguments, kind, said in cases:
        with pytest.raises(kind, match=said):
            korva.classify(*arguments)
    with pytest.raises(ValueError, match="^jobs must be"):
        korva.type_many([program], jobs=-1)
    with pytest.raises(TypeError, match="^progress must be"):
        korva.type_many([program], progress="yes")


def test_type_many_names_the_item_that_is_wrong(program):
    wavelength, flux = program
    cases = [([wavelength], TypeError, r"^spectra\[0\]: give a \(wavelength, flux\) pair"),
             ([program, (wavelength, flux[:-1])], ValueError, r"^spectra\[1\]: wavelength and"),
             ([program, program, (wavelength, np.array(["x"] * flux.size))], TypeError,
              r"^spectra\[2\]: flux must hold real numbers")]
    for spectra, kind, said in cases:
        with pytest.raises(kind, match=said):
            korva.type_many(spectra)
