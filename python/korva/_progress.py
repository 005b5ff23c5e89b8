"""Progress of a long call: nothing, a callable told (done, total), or a tqdm bar."""
import warnings
from typing import Callable, Optional, Union

from ._errors import KorvaWarning

Progress = Union[None, bool, Callable[[int, int], None]]


class _Bar:
    """A tqdm bar that counts inputs; closed when the call ends, however it ends."""

    def __init__(self, tqdm, description: str):
        self._tqdm, self._description, self._bar = tqdm, description, None

    def __call__(self, done: int, total: int) -> None:
        if self._bar is None:
            self._bar = self._tqdm(total=total, desc=self._description, unit="spectra")
        self._bar.update(done - self._bar.n)

    def close(self) -> None:
        if self._bar is not None:
            self._bar.close()


def reporter(progress: Progress, description: str) -> Optional[Callable[[int, int], None]]:
    """What to call with (done, total) as a call goes on: None for no progress, the callable
    given, or a tqdm bar for True (a KorvaWarning and no bar where tqdm is not installed).
    TypeError naming the argument for anything else."""
    if progress is None or progress is False:
        return None
    if progress is True:
        try:
            from tqdm.auto import tqdm
        except ImportError:
            warnings.warn("progress=True shows a tqdm bar, but tqdm is not installed; the call "
                          "goes on without one", KorvaWarning, stacklevel=3)
            return None
        return _Bar(tqdm, description)
    if not callable(progress):
        raise TypeError("progress must be None, True or a callable taking (done, total), not %r"
                        % (progress,))
    return progress


def finish(report: Optional[Callable[[int, int], None]]) -> None:
    """Closes a bar that reporter made; nothing for other reporters."""
    if isinstance(report, _Bar):
        report.close()
