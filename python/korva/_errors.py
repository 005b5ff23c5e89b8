"""The errors korva raises, and the warning it gives. A failure whose cause is the system's (no
such file, no permission, an I/O error) is both the korva error and the OSError of its errno, so
`except FileNotFoundError` and `except korva.SpectrumError` both catch a missing spectrum; its
message is the program's, its errno and filename those of the failed call."""
import errno
import os

from . import _korva

KorvaError = _korva.KorvaError
SpectrumError = _korva.SpectrumError
ClassifyError = _korva.ClassifyError


class KorvaWarning(UserWarning):
    """A result korva gives with a caveat the caller should know of (a spectrum whose flux
    level the standards' cannot be compared with, figures that cannot tell standards apart, how
    a file was read: SpectrumWarning); the message says what and what to do."""


class _SystemCause(OSError):
    """An OSError whose message is the program's sentence (kept as strerror)."""

    def __str__(self):
        return self.strerror if self.strerror else super().__str__()


class SpectrumOSError(SpectrumError, _SystemCause):
    """A spectrum file the system would not read (errno says why)."""


class SpectrumFileNotFoundError(SpectrumOSError, FileNotFoundError):
    """A spectrum file that does not exist."""


class SpectrumPermissionError(SpectrumOSError, PermissionError):
    """A spectrum file this process may not read."""


class StandardsOSError(ClassifyError, _SystemCause):
    """A standards list or folder the system would not read (errno says why)."""


class StandardsNotFoundError(StandardsOSError, FileNotFoundError):
    """A standards list or folder that does not exist."""


class StandardsPermissionError(StandardsOSError, PermissionError):
    """A standards list or folder this process may not read."""


_BY_ERRNO = {
    False: {errno.ENOENT: SpectrumFileNotFoundError, errno.EACCES: SpectrumPermissionError,
            errno.EPERM: SpectrumPermissionError},
    True: {errno.ENOENT: StandardsNotFoundError, errno.EACCES: StandardsPermissionError,
           errno.EPERM: StandardsPermissionError},
}


def system_error(standards: bool, number: int, message: str, path: bytes) -> OSError:
    """The error for a failure of the system's on `path` (a standards list or folder when
    `standards`, else a spectrum): the class its errno calls for, with the program's message."""
    kind = _BY_ERRNO[standards].get(number, StandardsOSError if standards else SpectrumOSError)
    return kind(number, message, os.fsdecode(path))
