"""Builds the korva package's extension module with the project's CMake build, for the
interpreter that runs this script; pyproject.toml holds the package's metadata.

The CMake build tree is kept under build/python-package/, so a second pip run builds only what
changed. CMAKE_BUILD_PARALLEL_LEVEL sets the number of compile jobs, as for any CMake build."""
import importlib.util
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = Path(__file__).resolve().parent
BUILD_BASE = "build/python-package"  # beside the presets' build trees, never in the sources


def _program_version():
    """kProgramVersion of workspace/program_version.h in PEP 440 spelling, by the package's own
    function, loaded by its path (the package cannot be imported before it is built)."""
    header = (SOURCE / "workspace" / "program_version.h").read_text()
    found = re.search(r'kProgramVersion\[\]\s*=\s*"([^"]+)"', header)
    if found is None:
        raise RuntimeError("no kProgramVersion in workspace/program_version.h")
    spec = importlib.util.spec_from_file_location("korva_version",
                                                  SOURCE / "python" / "korva" / "_version.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module.python_version(found.group(1))


class CMakeBuild(build_ext):
    """Builds _korva with CMake and puts it, with the build's _build.py, into the package."""

    def build_extension(self, ext):
        tree = Path(self.build_temp).resolve() / "cmake"
        configure = ["cmake", "-S", str(SOURCE), "-B", str(tree), "-DCMAKE_BUILD_TYPE=Release",
                     "-DKORVA_TESTS=OFF", "-DPython3_EXECUTABLE=" + sys.executable]
        if shutil.which("ninja") and not (tree / "CMakeCache.txt").exists():
            configure += ["-G", "Ninja"]
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(tree), "--target", "_korva"], check=True)
        built = tree / "python" / "korva"
        module = Path(self.get_ext_fullpath(ext.name))
        module.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built / module.name, module)
        shutil.copyfile(built / "_build.py", module.parent / "_build.py")


Path(SOURCE / BUILD_BASE).mkdir(parents=True, exist_ok=True)
setup(
    version=_program_version(),
    packages=["korva"],
    package_dir={"korva": "python/korva"},
    package_data={"korva": ["py.typed"]},
    ext_modules=[Extension("korva._korva", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    # The shipped reference library, where the package looks for it: <prefix>/share/korva/.
    data_files=[("share/korva/reference", ["data/reference/miles.korvaref",
                                           "data/reference/types.tsv"])],
    options={"build": {"build_base": BUILD_BASE}, "egg_info": {"egg_base": BUILD_BASE}},
    zip_safe=False,
)
