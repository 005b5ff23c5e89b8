"""KORVA's spectrum readers, its automatic classification ("Auto", korva-classify) and its typing
engine (korva-type) for Python.

The functions run the program's own C++ code: the same readers, the same comparison and the same
report, so what they return is what the program writes, to the byte.

    >>> import korva
    >>> wavelength, flux = korva.read_spectrum("hd_g8iii.rec")
    >>> result = korva.classify(wavelength, flux, "stan.rec", "standards", name="hd_g8iii.rec")
    >>> result.best
    Entry(name='g5iii.rec', figure=0.015493, lag=2)

Wavelengths are in angstrom in air, as in the program's files. specutils is not needed; a
Spectrum1D is accepted where it is installed (its spectral axis is converted with astropy), and
read_spectrum1d gives one.
"""
from ._interpreter import load_extension

_korva = load_extension()
# The names below import the extension themselves; it is loaded, with its checks, by now.
from ._batch import classify_files  # noqa: E402
from ._classify import Standards, classify  # noqa: E402
from ._errors import (ClassifyError, KorvaError, KorvaWarning, SpectrumError,  # noqa: E402
                      SpectrumFileNotFoundError, SpectrumOSError, SpectrumPermissionError,
                      StandardsNotFoundError, StandardsOSError, StandardsPermissionError)
from ._reading import (VACUUM_TO_AIR_FORMULA, SpectrumWarning, read_spectrum,  # noqa: E402
                       read_spectrum1d, vacuum_to_air)
from ._results import BatchResult, Classification, Entry, Skipped, SummaryRow  # noqa: E402
from ._tables import to_table  # noqa: E402
from ._typing import TypeResult, type_many, type_spectrum  # noqa: E402
from ._version import python_version  # noqa: E402

#: The program's version in PEP 440 spelling ("2.4a" is "2.4a0"), as the package metadata has it.
__version__ = python_version(_korva.PROGRAM_VERSION)
PROGRAM_VERSION = _korva.PROGRAM_VERSION  #: the version as the program's own commands say it
MAX_FITS_SAMPLES = _korva.MAX_FITS_SAMPLES  #: the most samples read from a FITS spectrum

__all__ = ["read_spectrum", "read_spectrum1d", "classify", "classify_files", "vacuum_to_air",
           "Standards", "Entry", "Skipped", "Classification", "SummaryRow", "BatchResult",
           "type_spectrum", "type_many", "TypeResult", "to_table", "KorvaError", "SpectrumError",
           "ClassifyError", "SpectrumOSError", "SpectrumFileNotFoundError",
           "SpectrumPermissionError", "StandardsOSError", "StandardsNotFoundError",
           "StandardsPermissionError", "SpectrumWarning", "KorvaWarning", "VACUUM_TO_AIR_FORMULA",
           "PROGRAM_VERSION", "MAX_FITS_SAMPLES"]
