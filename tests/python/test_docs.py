"""Every example of docs/python.md, run in a copy of the demo workspace, in the page's order
(later examples use what earlier ones made); the output a comment gives after a print is
checked."""
import contextlib
import io
import re
import shutil

import pytest

from conftest import SOURCE_DIR

_BLOCK = re.compile(r"```python\n(.*?)```", re.S)


def _expected_lines(code):
    """The comment lines that stand right after a print, as the page says it prints them."""
    expected, after_print = [], False
    for line in code.splitlines():
        if after_print and line.startswith("# "):
            expected.append(line[2:])
            continue
        after_print = line.startswith("print(")
    return expected


def test_every_example_of_the_python_page_runs(demo, tmp_path, monkeypatch):
    for module in ("matplotlib", "astropy", "specutils", "dask.bag", "tqdm"):
        pytest.importorskip(module)
    blocks = _BLOCK.findall((SOURCE_DIR / "docs" / "python.md").read_text())
    assert len(blocks) >= 8
    shutil.copytree(demo, tmp_path / "demo")
    monkeypatch.chdir(tmp_path / "demo")
    namespace = {"__name__": "docs_example"}
    for number, code in enumerate(blocks, 1):
        said = io.StringIO()
        with contextlib.redirect_stdout(said):
            exec(compile(code, "python.md example %d" % number, "exec"), namespace)
        printed = said.getvalue().splitlines()
        for line in _expected_lines(code):
            assert line in printed, (number, line, printed)
    assert (tmp_path / "demo" / "g2v_best.png").is_file()
    assert (tmp_path / "demo" / "survey.tsv").is_file()
