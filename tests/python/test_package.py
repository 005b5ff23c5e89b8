"""The package as installed: cmake --install puts it under the prefix where PYTHONPATH and a venv
find it, python3 -m korva --version answers, and every public function says what it does."""
import inspect
import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import korva
import korva._version


def test_every_public_name_has_a_docstring():
    for name in korva.__all__:
        item = getattr(korva, name)
        assert inspect.getdoc(item), name
    assert korva.__version__.count(".") >= 1


def test_installed_under_the_prefix_it_answers_version(tmp_path):
    build = os.environ.get("KORVA_BUILD_DIR")
    if not build:
        pytest.skip("KORVA_BUILD_DIR is not set (ctest sets it)")
    prefix = tmp_path / "prefix"
    subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True,
                   capture_output=True)
    site = prefix / "lib" / ("python%d.%d" % sys.version_info[:2]) / "site-packages"
    environment = dict(os.environ, PYTHONPATH=str(site))
    done = subprocess.run([sys.executable, "-m", "korva", "--version"], env=environment,
                          cwd=tmp_path, capture_output=True, text=True, check=True)
    assert done.stdout == "korva %s\n" % korva.__version__
    where = subprocess.run([sys.executable, "-c", "import korva; print(korva.__file__)"],
                           env=environment, cwd=tmp_path, capture_output=True, text=True,
                           check=True)
    assert where.stdout.startswith(str(site))
    # The installed package types with the reference library installed beside the programs.
    typed = subprocess.run([sys.executable, "-c", "import korva; print(korva._typing."
                            "_shipped_reference())"], env=environment, cwd=tmp_path,
                           capture_output=True, text=True, check=True)
    assert typed.stdout.strip() == str(prefix / "share" / "korva" / "reference" /
                                       korva._korva.SHIPPED_REFERENCE_NAME)
    # A venv made at the prefix finds it with no PYTHONPATH at all.
    subprocess.run([sys.executable, "-m", "venv", "--without-pip", "--system-site-packages",
                    prefix], check=True, capture_output=True)
    environment.pop("PYTHONPATH")
    done = subprocess.run([prefix / "bin" / "python", "-m", "korva", "--version"],
                          env=environment, cwd=tmp_path, capture_output=True, text=True,
                          check=True)
    assert done.stdout == "korva %s\n" % korva.__version__


@pytest.mark.parametrize("program, python", [("2.4a", "2.4a0"), ("2.4", "2.4"), ("3.0b2", "3.0b2"),
                                             ("10.1.2rc", "10.1.2rc0")])
def test_the_program_version_in_pep_440_spelling(program, python):
    assert korva._version.python_version(program) == python


def test_a_version_without_a_pep_440_form_is_refused():
    with pytest.raises(ValueError, match="2.4-beta"):
        korva._version.python_version("2.4-beta")


def test_installed_by_pip_its_metadata_holds_the_modules_version():
    metadata = pytest.importorskip("importlib.metadata")
    try:
        version = metadata.version("korva")
    except metadata.PackageNotFoundError:
        pytest.skip("korva is not installed as a package here (tests/python/run_in_venv.sh is)")
    assert version == korva.__version__
    assert korva.__version__ == korva._version.python_version(korva.PROGRAM_VERSION)
    assert (Path(korva.__file__).parent / "py.typed").is_file()


def _import_failure(python, package_parent, tmp_path):
    """What `import korva` says on standard error in `python` with the package found under
    package_parent."""
    done = subprocess.run([python, "-c", "import korva"], cwd=tmp_path, capture_output=True,
                          text=True, env=dict(os.environ, PYTHONPATH=str(package_parent)))
    assert done.returncode != 0
    return done.stderr.strip().splitlines()[-1]


def test_an_interpreter_without_numpy_is_told_which_one_korva_was_built_for(tmp_path):
    subprocess.run(["/usr/bin/python3", "-m", "venv", "--without-pip", tmp_path / "bare"],
                   check=True, capture_output=True)
    said = _import_failure(tmp_path / "bare" / "bin" / "python",
                           Path(korva.__file__).parent.parent, tmp_path)
    assert "korva needs numpy" in said
    assert "built for Python %s (%s)" % (korva._build.PYTHON_VERSION,
                                         korva._build.PYTHON_EXECUTABLE) in said


def test_an_interpreter_the_module_was_not_built_for_is_told_which_one_it_was(tmp_path):
    # The package without a module this interpreter can load, as another Python sees it.
    shutil.copytree(Path(korva.__file__).parent, tmp_path / "korva",
                    ignore=shutil.ignore_patterns("_korva*", "__pycache__"))
    said = _import_failure(sys.executable, tmp_path, tmp_path)
    assert "cannot be loaded by this interpreter, Python %d.%d" % sys.version_info[:2] in said
    assert "built for Python %s (%s)" % (korva._build.PYTHON_VERSION,
                                         korva._build.PYTHON_EXECUTABLE) in said
