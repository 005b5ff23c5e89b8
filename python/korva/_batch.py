"""korva-classify run in this process: korva.classify_files."""
import os
import tempfile
from typing import Any, Optional, Sequence

from . import _korva
from ._errors import ClassifyError
from ._progress import Progress, finish, reporter
from ._reading import PathLike, path_bytes
from ._results import BatchResult, Entry, SummaryRow
from ._typing import _threads

# Inputs per thread in each part of a run: parts are where progress is told and Ctrl-C is
# heard, and each part reads the standards again, so a part is many times that reading's work.
_INPUTS_PER_THREAD_IN_A_PART = 128


def _result(name: bytes, figure: Any, lag: Any) -> Optional[Entry]:
    """A summary's result as an Entry, or None for its empty columns."""
    return Entry(os.fsdecode(name), float("%f" % float(figure)), int(lag)) if name else None


def _type(published: Optional[bytes]) -> Optional[str]:
    """A summary's type column as text, or None for a table without type columns."""
    return None if published is None else os.fsdecode(published)


def _run(arguments: Sequence[Any]):
    """korva-classify with these arguments: (status, messages, the summary's text or None)."""
    status, said, text = _korva.run_batch([path_bytes(argument) for argument in arguments])
    return status, tuple(os.fsdecode(message) for message in said), text


def _parts(paths: Sequence[Any], threads: int):
    """(parts, inputs): the parts a run of these inputs is made in, and how many there are."""
    count = _korva.count_inputs([path_bytes(path, "paths") for path in paths])
    per_part = _INPUTS_PER_THREAD_IN_A_PART * threads
    return (max(1, -(-count // per_part)) if count > 0 else 1), max(count, 0)


def classify_files(paths: Any, standards_dir: PathLike = ".", out_dir: PathLike = ".", *,
                   standards_list: Optional[PathLike] = None, jobs: int = 0,
                   summary: Optional[PathLike] = None, skip_done: bool = False,
                   with_types: bool = False, progress: Progress = None) -> BatchResult:
    """Run korva-classify on files, in this process, on `jobs` threads.

    Parameters
    ----------
    paths : path or sequence of paths
        Spectrum files or folders, as korva-classify takes its inputs (a folder gives the
        spectra in it; inputs are taken once each, in byte order).
    standards_dir : path
        The folder of the standard spectra.
    out_dir : path
        The folder the reports are written to, named as "Auto" names them (made when missing).
    standards_list : path, optional
        One list file for every input; None: stan.rec or stan.nor from the current folder by
        each input's extension, as korva-classify does.
    jobs : int
        Worker threads, 0 for one per core.
    summary : path, optional
        A file for the summary table as well; None writes it to a temporary folder only.
    skip_done : bool
        Read back the reports that exist instead of classifying their inputs again.
    with_types : bool
        Add the published types of both results from the standards' types.tsv.
    progress : None, True or callable
        Called as progress(done, total) in inputs as the run goes on, on the calling thread;
        True shows a tqdm bar where tqdm is installed.

    Returns
    -------
    BatchResult
        The summary's rows and text, the run's messages (inputs or standards that failed,
        inputs that gave no result) and its exit status (0, or 1 when something failed). The
        reports and the summary are byte for byte those of korva-classify.

    Raises
    ------
    ClassifyError
        With the program's messages when the run cannot start (its exit status 2) or cannot
        write its summary.
    KeyboardInterrupt
        Ctrl-C stops the run at the end of the part being classified (a few seconds at most
        on a survey); the reports written by then stay, no summary is written.

    Notes
    -----
    Releases the GIL while it runs; runs started from several threads at once take turns,
    each using its own threads. A long run goes in parts (korva-classify's own shards, merged
    into the one summary at the end).
    """
    if isinstance(paths, (str, bytes, os.PathLike)):
        paths = [paths]
    paths = list(paths)
    threads = _threads(jobs)
    options = ["--standards-dir", standards_dir, "--out", out_dir, "--jobs", str(threads)]
    if standards_list is not None:
        options += ["--standards-list", standards_list]
    if skip_done:
        options.append("--skip-done")
    if with_types:
        options.append("--with-types")
    parts, inputs = _parts(paths, threads)
    report = reporter(progress, "korva.classify_files")
    messages, worst = [], 0
    try:
        with tempfile.TemporaryDirectory(prefix="korva-") as scratch:
            table = os.path.join(scratch, "summary.tsv") if summary is None else summary
            tables = [table] if parts == 1 else [os.path.join(scratch, "part%d.tsv" % part)
                                                 for part in range(1, parts + 1)]
            for part, part_table in enumerate(tables, 1):
                shard = ["--shard", "%d/%d" % (part, parts)] if parts > 1 else []
                status, said, text = _run(options + shard + ["--summary", part_table, "--"]
                                          + paths)
                messages += said
                if status == 2 or text is None:
                    raise ClassifyError("\n".join(said))
                worst = max(worst, status)
                if report is not None:
                    report(_korva.shard_end(inputs, part, parts), inputs)
            if parts > 1:
                status, said, text = _run(["--merge", "--summary", table, "--"] + tables)
                if status != 0:
                    raise ClassifyError("\n".join(said))
    finally:
        finish(report)
    rows = tuple(SummaryRow(os.fsdecode(i), _result(*best), _result(*second), _type(best_type),
                            _type(second_type))
                 for i, best, second, best_type, second_type in _korva.parse_summary(text))
    return BatchResult(rows=rows, summary=os.fsdecode(text), messages=tuple(messages),
                       status=worst)
