"""Results as astropy tables (units, NaN for unknown, many results in one table), Standards sent
by pickle, and the progress and Ctrl-C of the long calls."""
import os
import pickle
import shutil
import signal
import warnings

import numpy as np
import pytest

import korva
from conftest import folder_bytes


def test_typing_results_become_one_table_with_units(demo, program):
    pytest.importorskip("astropy")
    results = korva.type_many([program, ([4000.0, 4001.0], [1.0, 1.0])], names=["g8", "short"])
    table = korva.to_table(results)
    assert list(table["input"]) == ["g8", "short"]
    assert table["teff"].unit == "K" and table["rv_kms"].unit == "km / s"
    assert table["fwhm_A"].unit == "Angstrom" and table["distance"].unit is None
    assert table["teff"][0] == results[0].teff and np.isnan(table["teff"][1])
    assert table["type"][1] == "" and len(results[0].to_table()) == 1


def test_classifications_and_runs_become_tables(demo, program, tmp_path, monkeypatch):
    pytest.importorskip("astropy")
    wavelength, flux = program
    standards = korva.Standards(demo / "stan.rec", demo / "standards")
    one = korva.classify(wavelength, flux, standards, name="g8")
    table = korva.to_table([one, one])
    assert table.colnames == ["input", "best", "best_figure", "best_lag", "second",
                              "second_figure", "second_lag"]
    assert table["best"][0] == one.best.name and table["best_lag"][1] == one.best.lag
    entries = one.entries_table()
    assert entries["shift_A"].unit == "Angstrom" and len(entries) == len(one.entries)
    monkeypatch.chdir(demo)
    run = korva.classify_files(["hd_g8iii.rec", "hd_a2v.nor"], "standards", tmp_path / "out",
                               with_types=True)
    summary = run.to_table()
    assert list(summary["input"]) == [row.input for row in run.rows]
    assert "best_type" in summary.colnames
    with pytest.raises(TypeError, match="one kind of result"):
        korva.to_table([one, run.rows[0]])


def test_standards_pickle_by_their_paths_and_read_again(demo, program, tmp_path, monkeypatch):
    wavelength, flux = program
    monkeypatch.chdir(demo)
    standards = korva.Standards("stan.rec", "standards")
    expected = korva.classify(wavelength, flux, standards)
    sent = pickle.dumps(standards)
    monkeypatch.chdir(tmp_path)  # where a worker may start: the relative paths name nothing
    received = pickle.loads(sent)
    assert korva.classify(wavelength, flux, received) == expected
    assert pickle.loads(pickle.dumps(expected)) == expected
    named = korva.Standards(["g5iii.rec", "k0iii.rec"], demo / "standards")
    assert pickle.loads(pickle.dumps(named))._absolute == named._absolute


def _survey(demo, folder, count):
    """`count` copies of the demo's rectified spectra in `folder`."""
    folder.mkdir()
    sources = sorted(demo.glob("hd_*.rec"))
    for i in range(count):
        shutil.copy(sources[i % len(sources)], folder / ("star%03d.rec" % i))
    return folder


def test_a_run_in_parts_tells_its_progress_and_writes_what_one_run_writes(
        demo, tmp_path, run_program):
    inputs = _survey(demo, tmp_path / "survey", 2 * 128 + 3)  # three parts on one thread
    done = run_program(["--standards-dir", demo / "standards", "--standards-list",
                        demo / "stan.rec", "--out", tmp_path / "program", "--summary",
                        tmp_path / "program.tsv", inputs], cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    told = []
    result = korva.classify_files(inputs, demo / "standards", tmp_path / "module",
                                  standards_list=demo / "stan.rec", jobs=1,
                                  summary=tmp_path / "module.tsv",
                                  progress=lambda done, total: told.append((done, total)))
    assert told == [(86, 259), (172, 259), (259, 259)]
    assert (tmp_path / "module.tsv").read_bytes() == (tmp_path / "program.tsv").read_bytes()
    assert folder_bytes(tmp_path / "module") == folder_bytes(tmp_path / "program")
    assert result.status == 0 and len(result.rows) == 259


def test_ctrl_c_stops_a_run_between_its_parts(demo, tmp_path):
    inputs = _survey(demo, tmp_path / "survey", 2 * 128 + 3)

    def interrupt(done, total):
        os.kill(os.getpid(), signal.SIGINT)

    with pytest.raises(KeyboardInterrupt):
        korva.classify_files(inputs, demo / "standards", tmp_path / "out",
                             standards_list=demo / "stan.rec", jobs=1,
                             summary=tmp_path / "summary.tsv", progress=interrupt)
    assert len(os.listdir(tmp_path / "out")) == 86 and not (tmp_path / "summary.tsv").exists()
    spectra = [korva.read_spectrum(path) for path in sorted(inputs.iterdir())]
    told = []
    with pytest.raises(KeyboardInterrupt):
        korva.type_many(spectra, jobs=2, progress=lambda done, total: (told.append(done),
                                                                      interrupt(done, total)))
    assert told == [32]


def test_progress_true_shows_a_bar(demo, program, capsys):
    pytest.importorskip("tqdm")
    results = korva.type_many([program] * 3, jobs=1, progress=True)
    assert len(results) == 3 and "3/3" in capsys.readouterr().err


def test_the_entries_figures_are_the_numbers_the_report_writes(demo):
    standards = korva.Standards(demo / "stan.rec", demo / "standards")
    for path in sorted(demo.glob("hd_*")):
        wavelength, flux = korva.read_spectrum(path)
        for scale in (1.0, 1e-3, 37.0):
            with warnings.catch_warnings():
                warnings.simplefilter("ignore", korva.KorvaWarning)
                result = korva.classify(wavelength, flux * scale, standards)
            written = [line.split() for line in result.report.splitlines()[1:] if line.strip()]
            assert [(e.name, e.figure, e.lag) for e in result.entries] == [
                (name, float(figure), int(lag)) for name, figure, lag in written]
