"""Fixtures of the korva package's tests: the demo workspace and its program spectrum, the real
spectra, and korva-classify run in a temporary folder for the results to compare with."""
import os
import shutil
import subprocess
from pathlib import Path

import pytest

SOURCE_DIR = Path(os.environ.get("KORVA_SOURCE_DIR", Path(__file__).resolve().parents[2]))


@pytest.fixture(scope="session", autouse=True)
def _remove_temporary_folders(tmp_path_factory):
    """What the tests wrote goes when they end."""
    yield
    shutil.rmtree(tmp_path_factory.getbasetemp(), ignore_errors=True)


@pytest.fixture(scope="session")
def demo():
    """The demo workspace of the source tree (read, never written)."""
    return SOURCE_DIR / "data" / "demo"


@pytest.fixture(scope="module")
def program(demo):
    """The demo's program spectrum, hd_g8iii.rec, as korva.read_spectrum reads it."""
    import korva

    return korva.read_spectrum(demo / "hd_g8iii.rec")


@pytest.fixture(scope="session")
def realdata():
    """The folder of real spectra beside the source tree; the test skips without it."""
    folder = Path(os.environ.get("KORVA_REALDATA_DIR", SOURCE_DIR / ".." / "shared" / "realdata"))
    if not (folder / "index.csv").is_file():
        pytest.skip("no realdata folder")
    return folder


def _built_program(variable):
    """The built program ctest names in `variable`; the test skips without it."""
    binary = os.environ.get(variable)
    if not binary:
        pytest.skip("%s is not set (ctest sets it)" % variable)
    if not os.access(binary, os.X_OK):
        pytest.skip("%s names no built program: %s" % (variable, binary))
    return binary


@pytest.fixture(scope="session")
def classify_binary():
    """The built korva-classify."""
    return _built_program("KORVA_CLASSIFY_BINARY")


@pytest.fixture(scope="session")
def type_binary():
    """The built korva-type."""
    return _built_program("KORVA_TYPE_BINARY")


@pytest.fixture
def run_program(classify_binary):
    """Runs korva-classify with the arguments in folder `cwd`; returns the finished process."""
    def run(arguments, cwd):
        return subprocess.run([classify_binary, *map(str, arguments)], cwd=cwd,
                              capture_output=True, check=False)
    return run


def folder_bytes(folder):
    """Every file of a folder by name, with its bytes."""
    return {path.name: path.read_bytes() for path in sorted(Path(folder).iterdir())}
