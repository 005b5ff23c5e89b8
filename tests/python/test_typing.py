"""korva.type_spectrum and korva.type_many against korva-type itself: the same summary rows,
byte for byte, on the demo and on real spectra; the same reasons when a spectrum cannot be
typed; the same rows from eight threads as from one."""
import math
import os
import subprocess

import numpy as np
import pytest

import korva


def _program_rows(type_binary, inputs, folder):
    """korva-type's summary rows by input, and what it said on standard error."""
    done = subprocess.run([type_binary, "--summary", "summary.tsv", *map(str, inputs)],
                          cwd=folder, capture_output=True, check=False)
    lines = (folder / "summary.tsv").read_text().splitlines()
    assert lines[0] == korva._korva.TYPE_SUMMARY_HEADER
    rows = {line.split("\t")[0]: line for line in lines[1:] if not line.startswith("#")}
    said = [line[len("korva-type: "):] for line in done.stderr.decode().splitlines()]
    return rows, said


_COLUMNS = korva._korva.TYPE_SUMMARY_HEADER.split("\t")
# The summary's columns that hold words; every other one holds a number.
_WORD_COLUMNS = {"input", "type", "nearest", "nearest_type", "type_low", "type_high", "flags",
                 "nearest_star"}


def _value(column, text):
    """A summary cell as the value it stands for: its text in a word column, else the float its
    text gives (NaN when empty)."""
    if column in _WORD_COLUMNS:
        return text
    return float(text) if text else math.nan


def _line(result):
    """A TypeResult's values of korva-type's summary columns, NaN as None."""
    return [None if value != value else value for value in result[:len(_COLUMNS)]]


def _row_values(line):
    """The values korva-type's summary line stands for: its words as text, its numbers as the
    floats its text gives."""
    return [None if value != value else value
            for value in (_value(c, t) for c, t in zip(_COLUMNS, line.split("\t")))]


def test_demo_rows_equal_korva_type(demo, tmp_path, type_binary):
    inputs = sorted(demo.glob("hd_*")) + sorted((demo / "fits").iterdir())
    rows, _ = _program_rows(type_binary, inputs, tmp_path)
    assert len(rows) == len(inputs)
    for path in inputs:
        wavelength, flux = korva.read_spectrum(path)
        result = korva.type_spectrum(wavelength, flux, name=str(path))
        assert result.typed and result.reason == ""
        assert _line(result) == _row_values(rows[str(path)])
    g8 = korva.type_spectrum(*korva.read_spectrum(demo / "hd_g8iii.rec"))
    assert g8.type and g8.teff > 3000
    assert all(isinstance(getattr(g8, c), float) for c in ("teff", "logg", "feh", "rv_kms"))
    assert g8.to_table()["teff"].unit == "K"


def test_what_cannot_be_typed_says_why_as_korva_type_says_it(tmp_path, type_binary):
    (tmp_path / "one.rec").write_text("4000 1\n")
    (tmp_path / "blue.rec").write_text("".join("%d 1\n" % w for w in range(3000, 3500)))
    _, said = _program_rows(type_binary, ["one.rec", "blue.rec"], tmp_path)
    for name in ["one.rec", "blue.rec"]:
        wavelength, flux = np.loadtxt(tmp_path / name, ndmin=2).T
        result = korva.type_spectrum(wavelength, flux, name=name)
        assert not result.typed and result.type == ""
        assert "%s: %s" % (name, result.reason) in said


def test_eight_threads_give_what_one_gives(demo):
    spectra = [korva.read_spectrum(path) for path in sorted(demo.glob("hd_*"))] * 3
    one = [korva.type_spectrum(w, f) for w, f in spectra]
    names = ["spectrum %d" % (i + 1) for i in range(len(spectra))]
    many = korva.type_many(spectra, jobs=8)
    assert [r._replace(input="spectrum") for r in many] == one
    assert [r.input for r in many] == names
    with pytest.raises(ValueError):
        korva.type_many(spectra, names=["only one"])


def test_a_reference_that_cannot_be_read_raises(tmp_path, demo):
    (tmp_path / "not.korvaref").write_text("not a library\n")
    with pytest.raises(korva.KorvaError, match="not.korvaref"):
        korva.type_spectrum(*korva.read_spectrum(demo / "hd_a2v.rec"),
                            reference=tmp_path / "not.korvaref")


def test_real_spectra_rows_equal_korva_type(realdata, tmp_path, type_binary):
    inputs = [realdata / library / sorted(os.listdir(realdata / library))[i]
              for library in ("jhc1984", "stelib", "pickles1998") for i in (0, 7)]
    rows, _ = _program_rows(type_binary, inputs, tmp_path)
    results = korva.type_many([korva.read_spectrum(path) for path in inputs],
                              names=[str(path) for path in inputs], jobs=4)
    for path, result in zip(inputs, results):
        assert _line(result) == _row_values(rows[str(path)])
