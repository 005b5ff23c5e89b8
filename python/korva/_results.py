"""The records the korva functions return: plain, frozen, comparable, each able to become an
astropy table (to_table)."""
import math
from dataclasses import dataclass
from typing import Any, Dict, List, Optional, Tuple

from ._tables import rows_table

_NO_FIGURE = math.nan


@dataclass(frozen=True)
class Entry:
    """One line of a report: a standard and how close the program spectrum came to it."""

    name: str  #: the standard's file name as the standards list gives it
    figure: float  #: the root-mean-square difference as the report writes it (six decimals)
    lag: int  #: the shift of the best match in grid samples of 0.5 angstrom


def _entry_cells(prefix: str, entry: Optional[Entry]) -> Dict[str, Any]:
    """A result's three cells (name, figure, lag); an empty name and NaN without one."""
    if entry is None:
        return {prefix: "", prefix + "_figure": _NO_FIGURE, prefix + "_lag": _NO_FIGURE}
    return {prefix: entry.name, prefix + "_figure": entry.figure, prefix + "_lag": float(entry.lag)}


_SUMMARY_NAMES = ["input", "best", "best_figure", "best_lag", "second", "second_figure",
                  "second_lag"]


@dataclass(frozen=True)
class Skipped:
    """A standard of the list that was left out of the report, and why."""

    name: str  #: as listed
    path: str  #: the standards folder, '/', the name
    reason: str  #: "cannot be read", "has fewer than two points" or "lies outside 3800 to ..."


class Classification:
    """What "Auto" finds for one program spectrum. Frozen and comparable, as the other records;
    its entries are made when first asked for, so that a survey that wants only the best pays
    for no more."""

    __slots__ = ("_names", "_figures", "_lags", "_entries", "best", "second", "report",
                 "skipped", "repeated", "cut", "name")
    _FIELDS = ("entries", "best", "second", "report", "skipped", "repeated", "cut", "name")

    def __init__(self, names, figures, lags, best: Optional[int], second: Optional[int],
                 report: str, skipped: Tuple["Skipped", ...], repeated: Tuple[str, ...],
                 cut: bool, name: str = "spectrum"):
        put = object.__setattr__
        put(self, "_names", names)  # the entries' standards, in list order
        put(self, "_figures", figures)  # their figures as the report writes them
        put(self, "_lags", lags)  # their lags in grid samples
        put(self, "_entries", None)  # made when first asked for
        #: the closest standard (the first of equals); None without a result
        put(self, "best", self._entry(best))
        put(self, "second", self._entry(second))  #: the runner-up; None when there is none
        put(self, "report", report)  #: the report's whole text, as the report file holds it
        put(self, "skipped", skipped)  #: the standards left out, in list order
        #: names listed more than once: compared once, at the first place
        put(self, "repeated", repeated)
        #: the spectrum held more points than are read; the first ones were compared
        put(self, "cut", cut)
        #: the program spectrum's name, as the report's first line gives it
        put(self, "name", name)

    def _entry(self, index: Optional[int]) -> Optional[Entry]:
        """Entry number `index` of the report, None for None."""
        if index is None:
            return None
        return Entry(self._names[index], float(self._figures[index]), int(self._lags[index]))

    @property
    def entries(self) -> Tuple[Entry, ...]:
        """The report's lines in list order, one per compared standard."""
        if self._entries is None:
            made = tuple(map(Entry, self._names, self._figures.tolist(), self._lags.tolist()))
            object.__setattr__(self, "_entries", made)
        return self._entries

    def __setattr__(self, name, value):
        raise AttributeError("a Classification cannot be changed")

    def __eq__(self, other):
        if not isinstance(other, Classification):
            return NotImplemented
        return all(getattr(self, f) == getattr(other, f) for f in self._FIELDS)

    def __hash__(self):
        return hash(tuple(getattr(self, f) for f in self._FIELDS))

    def __repr__(self):
        return "Classification(%s)" % ", ".join("%s=%r" % (f, getattr(self, f))
                                                for f in ("name", "best", "second", "cut"))

    def __reduce__(self):
        return (_classification, (self._names, self._figures, self._lags,
                                  *(getattr(self, f) for f in ("report", "skipped", "repeated",
                                                               "cut", "name")),
                                  self.best, self.second))

    def table_names(self) -> List[str]:
        """The columns of table_row."""
        return list(_SUMMARY_NAMES)

    def table_row(self) -> Dict[str, Any]:
        """The spectrum's row: input, best, best_figure, best_lag, second, ... (NaN: none)."""
        return {"input": self.name, **_entry_cells("best", self.best),
                **_entry_cells("second", self.second)}

    def to_table(self):
        """An astropy Table of one row, as korva.to_table makes one of many classifications."""
        return rows_table([self.table_row()], self.table_names())

    def entries_table(self):
        """An astropy Table of the report's lines: standard, figure, lag, and shift_A, the shift
        in angstrom that the lag stands for (-0.5 angstrom per sample)."""
        rows = [{"standard": e.name, "figure": e.figure, "lag": float(e.lag),
                 "shift_A": -0.5 * e.lag} for e in self.entries]
        return rows_table(rows, ["standard", "figure", "lag", "shift_A"])


def _classification(names, figures, lags, report, skipped, repeated, cut, name, best, second):
    """A Classification again from what its pickle holds."""
    found = Classification(names, figures, lags, None, None, report, skipped, repeated, cut,
                           name)
    object.__setattr__(found, "best", best)
    object.__setattr__(found, "second", second)
    return found


@dataclass(frozen=True)
class SummaryRow:
    """One row of a korva-classify summary: an input and its two closest standards."""

    input: str  #: the program spectrum, in the normal form of the path given
    best: Optional[Entry]  #: None when the input gave no result
    second: Optional[Entry]  #: None when there is none
    best_type: Optional[str] = None  #: with_types: the best's published type ("" if unknown)
    second_type: Optional[str] = None  #: with_types: the second's

    def table_names(self) -> List[str]:
        """The columns of table_row: the summary's, with the types when the run gave them."""
        with_types = self.best_type is not None
        return _SUMMARY_NAMES + (["best_type", "second_type"] if with_types else [])

    def table_row(self) -> Dict[str, Any]:
        """The row's cells by column name (NaN for a figure or lag there is none of)."""
        row = {"input": self.input, **_entry_cells("best", self.best),
               **_entry_cells("second", self.second)}
        if self.best_type is not None:
            row.update(best_type=self.best_type, second_type=self.second_type)
        return row

    def to_table(self):
        """An astropy Table of this one row."""
        return rows_table([self.table_row()], self.table_names())


@dataclass(frozen=True)
class BatchResult:
    """A whole korva-classify run made by classify_files."""

    rows: Tuple[SummaryRow, ...]  #: one per classified input, in the run's input order
    summary: str  #: the summary table's text, as korva-classify writes it
    messages: Tuple[str, ...]  #: what the run said on failures, without the program's name
    status: int  #: korva-classify's exit status: 0 all classified, 1 something failed

    def to_table(self):
        """An astropy Table of the summary: a row for each input, in the run's order."""
        names = self.rows[0].table_names() if self.rows else list(_SUMMARY_NAMES)
        return rows_table((row.table_row() for row in self.rows), names)
