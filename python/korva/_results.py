"""The records the korva functions return: plain, frozen, comparable."""
from dataclasses import dataclass
from typing import Optional, Tuple


@dataclass(frozen=True)
class Entry:
    """One line of a report: a standard and how close the program spectrum came to it."""

    name: str  #: the standard's file name as the standards list gives it
    figure: float  #: the root-mean-square difference as the report writes it (six decimals)
    lag: int  #: the shift of the best match in grid samples of 0.5 angstrom


@dataclass(frozen=True)
class Skipped:
    """A standard of the list that was left out of the report, and why."""

    name: str  #: as listed
    path: str  #: the standards folder, '/', the name
    reason: str  #: "cannot be read", "has fewer than two points" or "lies outside 3800 to ..."


@dataclass(frozen=True)
class Classification:
    """What "Auto" finds for one program spectrum."""

    entries: Tuple[Entry, ...]  #: the report's lines in list order, one per compared standard
    best: Optional[Entry]  #: the closest standard (the first of equals); None without a result
    second: Optional[Entry]  #: the runner-up; None when there is none
    report: str  #: the report's whole text, as the report file holds it
    skipped: Tuple[Skipped, ...]  #: the standards left out, in list order
    repeated: Tuple[str, ...]  #: names listed more than once: compared once, at the first place
    cut: bool  #: the spectrum held more points than are read; the first ones were compared


@dataclass(frozen=True)
class SummaryRow:
    """One row of a korva-classify summary: an input and its two closest standards."""

    input: str  #: the program spectrum, in the normal form of the path given
    best: Optional[Entry]  #: None when the input gave no result
    second: Optional[Entry]  #: None when there is none
    best_type: Optional[str] = None  #: with_types: the best's published type ("" if unknown)
    second_type: Optional[str] = None  #: with_types: the second's


@dataclass(frozen=True)
class BatchResult:
    """A whole korva-classify run made by classify_files."""

    rows: Tuple[SummaryRow, ...]  #: one per classified input, in the run's input order
    summary: str  #: the summary table's text, as korva-classify writes it
    messages: Tuple[str, ...]  #: what the run said on failures, without the program's name
    status: int  #: korva-classify's exit status: 0 all classified, 1 something failed
