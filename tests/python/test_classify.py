"""korva.classify and korva.classify_files against korva-classify itself: the same reports and
summary, byte for byte, on the demo workspace and on real spectra; the same messages on failure;
the same results from many threads as from one."""
import os
import shutil
import subprocess
import sys
import warnings
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

import korva
from conftest import folder_bytes


def _demo_inputs(demo):
    return sorted(p.name for p in demo.iterdir() if p.name.startswith("hd_"))


def _report_name(name):
    """The report korva-classify writes for an input called name."""
    letter = korva._korva.list_name_for(name.encode()).decode()[-3]
    return name.rsplit(".", 1)[0] + ".aco" + letter


def _classify_path(path, standards_dir, standards_list=None):
    """korva.classify on the arrays read_spectrum gives for the file at path."""
    wavelength, flux = korva.read_spectrum(path)
    return korva.classify(wavelength, flux, standards_list, standards_dir, name=path.name)


def test_demo_reports_and_summary_equal_korva_classify(demo, tmp_path, run_program, monkeypatch):
    inputs = _demo_inputs(demo) + sorted("fits/" + name for name in os.listdir(demo / "fits"))
    done = run_program(["--standards-dir", "standards", "--out", tmp_path / "program",
                        "--summary", tmp_path / "program.tsv", *inputs], cwd=demo)
    assert done.returncode == 0, done.stderr
    monkeypatch.chdir(demo)
    result = korva.classify_files(inputs, "standards", tmp_path / "module", jobs=3,
                                  summary=tmp_path / "module.tsv")
    assert result.status == 0 and result.messages == ()
    assert folder_bytes(tmp_path / "module") == folder_bytes(tmp_path / "program")
    program_summary = (tmp_path / "program.tsv").read_bytes()
    assert (tmp_path / "module.tsv").read_bytes() == program_summary
    assert result.summary.encode() == program_summary
    rows = {row.input: row for row in result.rows}
    assert len(rows) == len(inputs) and rows["hd_g8iii.rec"].best_type is None
    assert rows["hd_g8iii.rec"].best == korva.Entry("g5iii.rec", 0.015493, 2)
    for name in inputs:
        path = demo / name
        classified = _classify_path(path, "standards")
        assert classified.report.encode() == (
            tmp_path / "program" / _report_name(path.name)).read_bytes()
        assert (classified.best, classified.second) == (rows[name].best, rows[name].second)
        list_name = korva._korva.list_name_for(path.name.encode()).decode()
        assert [e.name for e in classified.entries] == (demo / list_name).read_text().split()


def test_types_columns_as_korva_classify_writes_them(demo, tmp_path, run_program):
    inputs = [demo / name for name in _demo_inputs(demo)]
    arguments = ["--standards-dir", demo / "standards", "--standards-list", demo / "stan.rec",
                 "--with-types", "--out", "program", "--summary", "program.tsv"]
    assert run_program(arguments + inputs, cwd=tmp_path).returncode == 0
    result = korva.classify_files(inputs, demo / "standards", tmp_path / "module",
                                  standards_list=demo / "stan.rec", with_types=True)
    assert result.summary.encode() == (tmp_path / "program.tsv").read_bytes()
    types = {row.best.name: row.best_type for row in result.rows}
    assert types["g5iii.rec"] == "G5 III"


def test_entries_are_the_reports_lines_in_list_order(demo):
    result = _classify_path(demo / "hd_k3iii.rec", demo / "standards", demo / "stan.rec")
    lines = result.report.splitlines()
    assert lines[0] == "autoclass output for: hd_k3iii.rec"
    assert ["%20s %f %d" % (e.name, e.figure, e.lag) for e in result.entries] == lines[1:]
    assert result.best == min(result.entries, key=lambda e: e.figure)
    assert result.skipped == () and not result.cut


def test_any_real_dtype_and_a_list_of_names_give_the_same_result(demo):
    wavelength, flux = korva.read_spectrum(demo / "hd_f8v.rec")
    names = (demo / "stan.rec").read_text().split()
    expected = korva.classify(wavelength, flux, demo / "stan.rec", demo / "standards")
    assert korva.classify(wavelength, flux, korva.Standards(names, demo / "standards")) == expected
    for w, f in [(wavelength.astype(np.float64), flux.astype(np.float64)),
                 (wavelength.astype(np.longdouble), flux),
                 (list(map(float, wavelength)), list(map(float, flux)))]:
        assert korva.classify(w, f, names, demo / "standards") == expected
    rounded = korva.classify(wavelength.astype(np.int32), flux, names, demo / "standards")
    assert rounded.best is not None
    with pytest.raises(TypeError):
        korva.classify(wavelength.astype(complex), flux, names, demo / "standards")
    with pytest.raises(ValueError):
        korva.classify(wavelength[:-1], flux, names, demo / "standards")
    # The report is read back word by word: a name of two words would end it early.
    for bad in ["g2 v.rec", ""]:
        with pytest.raises(ValueError, match="one word"):
            korva.classify(wavelength, flux, names + [bad], demo / "standards")
    # Points that are not finite are left out, as the reader leaves out such lines.
    holed_w = np.insert(wavelength, 10, np.nan)
    holed_f = np.insert(flux, 10, 1.0)
    assert korva.classify(holed_w, holed_f, names, demo / "standards") == expected


def test_failures_raise_with_the_programs_messages(tmp_path, run_program, demo):
    cases = {"one.rec": "4000 1\n", "blue.rec": "3000 1\n3500 1\n3805 1\n"}
    for name, text in cases.items():
        (tmp_path / name).write_text(text)
    done = run_program(["--standards-dir", demo / "standards", "--standards-list",
                        demo / "stan.rec", "--out", "out", "--summary", "s.tsv", *cases],
                       cwd=tmp_path)
    said = [line[len("korva-classify: "):] for line in done.stderr.decode().splitlines()]
    for name in cases:
        wavelength, flux = np.loadtxt(tmp_path / name, ndmin=2).T
        with pytest.raises(korva.SpectrumError) as raised:
            korva.classify(wavelength, flux, demo / "stan.rec", demo / "standards", name=name)
        assert str(raised.value) in said
    with pytest.raises(korva.ClassifyError, match="^the standards list .*: cannot be read"):
        korva.classify([3800, 4600], [1, 1], tmp_path / "none.rec", demo / "standards")


def test_long_spectra_are_kept_as_the_reader_keeps_a_files(demo, tmp_path, run_program):
    wavelength, flux = korva.read_spectrum(demo / "hd_g8iii.rec")
    fine = np.arange(3700.0, 4700.0, 0.04)
    fine_flux = np.interp(fine, wavelength, flux)
    np.savetxt(tmp_path / "fine.rec", np.c_[fine, fine_flux], fmt="%.2f %.6f")
    done = run_program(["--standards-dir", demo / "standards", "--standards-list",
                        demo / "stan.rec", "--out", "out", "--summary", "s.tsv", "fine.rec"],
                       cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    w, f = korva.read_spectrum(tmp_path / "fine.rec")
    assert w.size == fine.size
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        result = korva.classify(w, f, demo / "stan.rec", demo / "standards", name="fine.rec")
    assert result.report.encode() == (tmp_path / "out" / "fine.acor").read_bytes()
    assert not result.cut


def test_wavelengths_out_of_order_are_refused_with_the_index(demo):
    wavelength, flux = korva.read_spectrum(demo / "hd_g8iii.rec")
    standards = korva.Standards(demo / "stan.rec", demo / "standards")
    cases = [(lambda w: w[[0, 2, 1] + list(range(3, w.size))], 2),  # one pair swapped
             (lambda w: np.r_[w[:500], w[400:]][: w.size], 500),      # a stretch again
             (lambda w: w[::-1], 1),                                  # falling throughout
             (lambda w: np.r_[np.nan, w[[1, 3, 2]], w[4:]], 3)]       # and a point left out
    for reorder, index in cases:
        with pytest.raises(korva.SpectrumError, match="out of order at index %d: " % index):
            korva.classify(reorder(wavelength), flux, standards, name="star")
    # The typing and the engine's preparation refuse them as the classification does.
    swapped = cases[0][0](wavelength)
    for attempt in (lambda: korva.type_spectrum(swapped, flux),
                    lambda: korva.classify(swapped, flux, standards, prepare=True)):
        with pytest.raises(korva.SpectrumError, match="out of order at index 2: "):
            attempt()
    # A point left out (not finite) does not break the order of those kept.
    holed = wavelength.astype(np.float64)
    holed[10] = np.nan
    assert korva.classify(holed, flux, standards).best is not None


def test_a_name_listed_twice_is_compared_once_as_auto_compares_it(demo):
    wavelength, flux = korva.read_spectrum(demo / "hd_g8iii.rec")
    names = ["g5iii.rec", "k0iii.rec", "g5iii.rec"]
    result = korva.classify(wavelength, flux, names, demo / "standards")
    assert [e.name for e in result.entries] == ["g5iii.rec", "k0iii.rec"]
    assert result.repeated == ("g5iii.rec",) and result.second.name == "k0iii.rec"


def test_skipped_standards_are_named(demo, tmp_path):
    (tmp_path / "short.rec").write_text("4000 1\n")
    shutil.copy(demo / "standards" / "g5iii.rec", tmp_path)
    wavelength, flux = korva.read_spectrum(demo / "hd_g8iii.rec")
    result = korva.classify(wavelength, flux, ["missing.rec", "short.rec", "g5iii.rec"], tmp_path)
    assert [(s.name, s.reason) for s in result.skipped] == [
        ("missing.rec", "cannot be read"), ("short.rec", "has fewer than two points")]
    assert [e.name for e in result.entries] == ["g5iii.rec"] and result.second is None


def test_a_run_that_cannot_start_raises_the_programs_message(tmp_path, demo):
    with pytest.raises(korva.ClassifyError) as raised:
        korva.classify_files(demo / "hd_a2v.rec", tmp_path / "nowhere", tmp_path / "out",
                             standards_list=demo / "stan.rec")
    assert "could be read from %s; give the folder with --standards-dir" % (
        tmp_path / "nowhere") in str(raised.value)
    assert not (tmp_path / "out").exists()
    (tmp_path / "table").mkdir()
    with pytest.raises(korva.ClassifyError, match="^cannot write the summary .*table$"):
        korva.classify_files(demo / "hd_a2v.rec", demo / "standards", tmp_path / "out",
                             standards_list=demo / "stan.rec", summary=tmp_path / "table")
    with pytest.raises(ValueError):
        korva.classify_files(demo / "hd_a2v.rec", jobs=-1)


def test_failed_inputs_are_told_and_the_rest_goes_on(tmp_path, demo):
    result = korva.classify_files([demo / "hd_a2v.rec", tmp_path / "missing.rec"],
                                  demo / "standards", tmp_path / "out",
                                  standards_list=demo / "stan.rec")
    assert result.status == 1
    assert result.messages == ("%s: cannot be read: no such file or directory"
                               % (tmp_path / "missing.rec"),)
    assert [row.input for row in result.rows] == [str(demo / "hd_a2v.rec")]


def test_eight_threads_give_what_one_gives(demo, tmp_path):
    paths = [demo / name for name in _demo_inputs(demo)] * 4
    one = [_classify_path(path, demo / "standards", demo / "stan.rec") for path in paths]
    with ThreadPoolExecutor(8) as pool:
        eight = list(pool.map(lambda p: _classify_path(p, demo / "standards", demo / "stan.rec"),
                              paths))
    assert eight == one
    # Standards read once serve every thread alike.
    shared = korva.Standards(demo / "stan.rec", demo / "standards")
    with ThreadPoolExecutor(8) as pool:
        assert list(pool.map(lambda p: _classify_path(p, None, shared), paths)) == one

    def run_files(i):
        out = tmp_path / ("out%d" % i)
        result = korva.classify_files([demo / n for n in _demo_inputs(demo)], demo / "standards",
                                      out, standards_list=demo / "stan.rec", jobs=1 + i % 3)
        return result, folder_bytes(out)
    with ThreadPoolExecutor(8) as pool:
        runs = list(pool.map(run_files, range(8)))
    assert all(run == runs[0] for run in runs)


def test_real_spectra_equal_korva_classify(realdata, demo, tmp_path, run_program):
    inputs = [realdata / library for library in
              ("jhc1984", "miles", "stelib", "pickles1998", "gunnstryker1983")]
    done = run_program(["--standards-dir", demo / "standards", "--standards-list",
                        demo / "stan.rec", "--out", tmp_path / "program", "--summary",
                        tmp_path / "program.tsv", *inputs], cwd=tmp_path)
    result = korva.classify_files(inputs, demo / "standards", tmp_path / "module",
                                  standards_list=demo / "stan.rec", jobs=4)
    # Raw fluxes against rectified standards: the program names each and gives it no row.
    assert result.status == done.returncode and len(result.rows) >= 700
    assert sorted(result.messages) == sorted(line[len("korva-classify: "):] for line in
                                             done.stderr.decode().splitlines())
    assert result.summary.encode() == (tmp_path / "program.tsv").read_bytes()
    reports = folder_bytes(tmp_path / "program")
    assert folder_bytes(tmp_path / "module") == reports
    for row in result.rows[::37]:
        path = realdata / os.path.relpath(row.input, realdata)
        classified = _classify_path(path, demo / "standards", demo / "stan.rec")
        assert classified.report.encode() == reports[_report_name(path.name)]
        assert (classified.best, classified.second) == (row.best, row.second)


def test_real_spectra_as_standards(realdata, tmp_path, run_program):
    standards = sorted(str(p.relative_to(realdata)) for p in (realdata / "miles").iterdir())[::20]
    (tmp_path / "stan.rec").write_text("\n".join(standards) + "\n")
    # Normalised programs, none of them among the standards: raw ones get no report.
    programs = [realdata / "miles" / name
                for name in sorted(os.listdir(realdata / "miles"))[10::40]]
    done = run_program(["--standards-dir", realdata, "--out", "program", "--summary",
                        "program.tsv", *programs], cwd=tmp_path)
    assert done.returncode in (0, 1) and (tmp_path / "program.tsv").exists(), done.stderr
    for path in programs:
        classified = _classify_path(path, realdata, tmp_path / "stan.rec")
        assert len(classified.entries) == len(standards)
        assert classified.report.encode() == (
            tmp_path / "program" / _report_name(path.name)).read_bytes()


def test_a_dask_bag_on_threads_gives_what_a_loop_gives(demo):
    bag = pytest.importorskip("dask.bag")
    paths = [demo / name for name in _demo_inputs(demo)]

    def best(path):
        return _classify_path(path, demo / "standards", demo / "stan.rec").best
    assert bag.from_sequence(paths, npartitions=4).map(best).compute(scheduler="threads") == [
        best(path) for path in paths]


def test_messages_are_clean_when_standard_error_is_a_terminal(demo, tmp_path):
    # On a terminal the program rewrites a progress line between its messages.
    script = ("import korva, sys\n"
              "r = korva.classify_files(sys.argv[1:3], sys.argv[3], sys.argv[4],"
              " standards_list=sys.argv[5], jobs=2)\n"
              "print(repr(r.messages))\n")
    try:
        leader, follower = os.openpty()
    except OSError as error:  # a chroot or container without /dev/pts
        pytest.skip("no terminal can be opened: %s" % error)
    try:
        done = subprocess.run([sys.executable, "-c", script, str(demo / "hd_a2v.rec"),
                               str(tmp_path / "missing.rec"), str(demo / "standards"),
                               str(tmp_path / "out"), str(demo / "stan.rec")],
                              stdout=subprocess.PIPE, stderr=follower, check=True, text=True)
    finally:
        os.close(follower)
        os.close(leader)
    assert done.stdout == repr(("%s: cannot be read: no such file or directory"
                                % (tmp_path / "missing.rec"),)) + "\n"
