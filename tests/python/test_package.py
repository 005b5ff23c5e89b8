"""The package as installed: cmake --install puts it under the prefix where PYTHONPATH and a venv
find it, python3 -m korva --version answers, and every public function says what it does."""
import inspect
import os
import subprocess
import sys

import pytest

import korva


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
