"""The program's version in the spelling Python packaging uses (PEP 440). Loaded by the package
and, by its path, by setup.py, so the package metadata and korva.__version__ are one string."""
import re

_PROGRAM_VERSION = re.compile(r"(\d+(?:\.\d+)*)(?:(a|b|rc)(\d*))?")


def python_version(program_version: str) -> str:
    """The PEP 440 form of a program version such as "2.4a": a pre-release letter without a
    number gets 0 ("2.4a0"), as pip and importlib.metadata write it; ValueError for a version
    that has no such form."""
    match = _PROGRAM_VERSION.fullmatch(program_version)
    if match is None:
        raise ValueError("the program version %r has no PEP 440 form" % (program_version,))
    release, letter, number = match.groups()
    return release + (letter + (number or "0") if letter else "")
