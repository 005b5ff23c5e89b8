"""Loading the extension module with a message that helps: an interpreter that lacks numpy, or
that the module was not built for, is told which interpreter the module was built for."""
import importlib
import sys

from . import _build


def _this_interpreter() -> str:
    """This interpreter, as a message names it."""
    return "Python %d.%d (%s)" % (sys.version_info[0], sys.version_info[1], sys.executable)


def _built_for() -> str:
    """The interpreter the extension module was built for, as a message names it."""
    return "Python %s (%s)" % (_build.PYTHON_VERSION, _build.PYTHON_EXECUTABLE)


def load_extension():
    """The module korva._korva; ImportError naming both interpreters when numpy or the module
    cannot be imported here."""
    try:
        importlib.import_module("numpy")
    except ImportError as error:
        raise ImportError("korva needs numpy, which this interpreter, %s, cannot import; korva "
                          "was built for %s" % (_this_interpreter(), _built_for())) from error
    try:
        return importlib.import_module("korva._korva")
    except ImportError as error:
        raise ImportError("korva's extension module cannot be loaded by this interpreter, %s: it "
                          "was built for %s. Run that one, or install korva for this one "
                          "(pip install --no-build-isolation in the source folder)"
                          % (_this_interpreter(), _built_for())) from error
