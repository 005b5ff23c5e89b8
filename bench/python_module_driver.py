#!/usr/bin/env python3
"""The Python side of python_module_bench: makes the survey of the batch benchmark (1000 program
spectra and 1000 standards of 2001 points, the same formula and format) and runs one timed step
of the korva module or of the numpy peer on it.

Usage: python_module_driver.py survey DIR     makes DIR/stan.rec, DIR/standards/, DIR/spectra/
       python_module_driver.py files DIR JOBS korva.classify_files on every spectrum
       python_module_driver.py program DIR JOBS BINARY
                                              the same run of korva-classify, as a subprocess
       python_module_driver.py some DIR       korva.classify of the first SOME_INPUTS spectra
       python_module_driver.py peer DIR       the numpy peer (classify_peer.py) on the same
       python_module_driver.py start DIR      imports korva and numpy, no more
       python_module_driver.py each DIR       seconds per spectrum of korva.classify and of the
                                              extension's call under it, with Standards read once
       python_module_driver.py threads DIR PAIRS
                                              korva.classify of THREAD_INPUTS spectra on 1 and 8
                                              threads: seconds of each and their ratio, medians
                                              of PAIRS interleaved pairs
       python_module_driver.py read DIR FILE...  seconds per read of read_spectrum,
                                              read_spectrum1d and Spectrum1D by hand on each
                                              FILE, and read_spectrum1d's paired ratios
       python_module_driver.py dask DIR       the documented chunked Dask recipe beside one
                                              process's loop, on every spectrum
       python_module_driver.py realdata DIR ROOT DEMO
                                              korva.classify of every real spectrum of ROOT
                                              against DEMO's stan.rec, as read and prepared:
                                              warnings and temperature classes right"""
import os
import subprocess
import sys

STANDARDS = 1000
INPUTS = 1000
SOME_INPUTS = 5  # enough work to outweigh the interpreter's start
THREAD_INPUTS = 600
REPEATS = 3


def spectrum(np, seed, shift):
    """The batch benchmark's spectrum of lines placed by seed, as (wavelength, flux)."""
    i = np.arange(2001)
    w = 3790.0 + i * (830.0 / 2000.0)
    flux = 1.0 - 0.0003 * (w - 3790.0)
    for j in range(8):
        centre = 3830.0 + 100.0 * j + 20.0 * np.sin(seed * 0.37 + j * 1.7) + shift
        depth = 0.15 + 0.12 * np.cos(seed * 0.23 + j)
        flux = flux * (1.0 - depth * np.exp(-0.5 * ((w - centre) / 2.5) ** 2))
    return w, flux + 0.004 * np.sin(i * 12.9898 + seed * 78.233)


def make_survey(directory):
    import numpy as np

    os.makedirs(os.path.join(directory, "standards"))
    os.makedirs(os.path.join(directory, "spectra"))
    names = ["std%d.rec" % i for i in range(STANDARDS)]
    for i, name in enumerate(names):
        np.savetxt(os.path.join(directory, "standards", name), np.c_[spectrum(np, i, 0.0)],
                   fmt="%8.2f %f")
    with open(os.path.join(directory, "stan.rec"), "w") as listing:
        listing.write("\n".join(names) + "\n")
    for i in range(INPUTS):
        np.savetxt(os.path.join(directory, "spectra", "star%d.rec" % i),
                   np.c_[spectrum(np, i * 7 % STANDARDS, 0.5 * (i % 9) - 2.0)], fmt="%8.2f %f")


def median_seconds(work, repeats=REPEATS):
    """The median wall time of `repeats` runs of work()."""
    import statistics
    import time

    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def survey_spectra(korva, directory, count):
    """The first `count` spectra of the survey, read."""
    return [korva.read_spectrum(os.path.join(directory, "spectra", "star%d.rec" % i))
            for i in range(count)]


def each(korva, directory):
    """Prints the seconds per spectrum of korva.classify and of the extension's call it makes."""
    standards = korva.Standards(os.path.join(directory, "stan.rec"),
                                os.path.join(directory, "standards"))
    spectra = survey_spectra(korva, directory, 100)
    module = median_seconds(lambda: [korva.classify(w, f, standards, name="star")
                                     for w, f in spectra])
    extension = median_seconds(lambda: [standards._prepared.classify(w, f, b"star")
                                        for w, f in spectra])
    print("%.9f %.9f" % (module / len(spectra), extension / len(spectra)))


def paired(first, second, pairs):
    """(median seconds of first(), of second(), median of the pairs' ratios first / second) over
    `pairs` interleaved pairs after one warm-up of each: a load that comes and goes slows both
    halves of a pair alike."""
    import statistics
    import time

    def seconds(work):
        start = time.perf_counter()
        work()
        return time.perf_counter() - start

    first()
    second()
    times = [(seconds(first), seconds(second)) for _ in range(pairs)]
    return (statistics.median(a for a, _ in times), statistics.median(b for _, b in times),
            statistics.median(a / b for a, b in times))


def threads(korva, directory, pairs):
    """Prints the seconds of THREAD_INPUTS classifications on one thread and on eight, and the
    median of the pairs' ratios."""
    from concurrent.futures import ThreadPoolExecutor

    standards = korva.Standards(os.path.join(directory, "stan.rec"),
                                os.path.join(directory, "standards"))
    spectra = survey_spectra(korva, directory, THREAD_INPUTS)

    def one(spectrum):
        return korva.classify(spectrum[0], spectrum[1], standards, name="star").best

    with ThreadPoolExecutor(max_workers=8) as pool:
        print("%.6f %.6f %.4f" % paired(lambda: [one(s) for s in spectra],
                                        lambda: list(pool.map(one, spectra)), pairs))


def read(korva, files):
    """Prints, for each file, the seconds per read of read_spectrum, of read_spectrum1d, and of
    specutils' own Spectrum1D constructor on read_spectrum's arrays (what a caller would do), and
    the medians of read_spectrum1d's paired ratios to each."""
    import warnings

    from astropy import units as u
    from specutils import Spectrum1D

    warnings.simplefilter("ignore")

    def by_hand(path):
        wavelength, flux = korva.read_spectrum(path)
        return Spectrum1D(flux=flux * u.dimensionless_unscaled, spectral_axis=wavelength * u.AA)

    for path in files:
        def spectrum():
            for _ in range(20):
                korva.read_spectrum1d(path)

        spectra, arrays, to_arrays = paired(spectrum, lambda: [korva.read_spectrum(path)
                                                               for _ in range(20)], 9)
        _, hand, to_hand = paired(spectrum, lambda: [by_hand(path) for _ in range(20)], 9)
        print("%s %.9f %.9f %.9f %.4f %.4f" % (os.path.basename(path), arrays / 20, spectra / 20,
                                               hand / 20, to_arrays, to_hand))


DASK_STANDARDS = 30  # a list of the size of the demo's, where a task is short
DASK_THREADS = 8
DASK_ROUNDS = 4


def dask_recipe(korva, directory):
    """Prints the seconds of the survey's classification against its first DASK_STANDARDS
    standards in one process's loop, by the documented chunked Dask recipe on DASK_THREADS
    threads (4 chunks each), the same on as many processes, and by one Dask task per spectrum
    on DASK_THREADS threads. The survey's spectra are taken DASK_ROUNDS times."""
    import glob

    import dask.bag as db

    paths = sorted(glob.glob(os.path.join(directory, "spectra", "*.rec"))) * DASK_ROUNDS
    standards = korva.Standards(["std%d.rec" % i for i in range(DASK_STANDARDS)],
                                os.path.join(directory, "standards"))

    def classify_chunk(chunk):
        results = []
        for path in chunk:
            wavelength, flux = korva.read_spectrum(path)
            results.append(korva.classify(wavelength, flux, standards, name=path).best)
        return results

    loop = median_seconds(lambda: classify_chunk(paths))
    chunked = median_seconds(lambda: db.from_sequence(paths, npartitions=4 * DASK_THREADS)
                             .map_partitions(classify_chunk)
                             .compute(scheduler="threads", num_workers=DASK_THREADS))
    processes = median_seconds(lambda: db.from_sequence(paths, npartitions=4 * DASK_THREADS)
                               .map_partitions(classify_chunk)
                               .compute(scheduler="processes", num_workers=DASK_THREADS))
    per_task = median_seconds(lambda: db.from_sequence(paths, npartitions=len(paths))
                              .map(lambda p: classify_chunk([p])[0])
                              .compute(scheduler="threads", num_workers=DASK_THREADS), 1)
    print("%.6f %.6f %.6f %.6f" % (loop, chunked, processes, per_task))


CLASS_ORDER = "OBAFGKM"


def realdata(korva, root, demo):
    """Prints, for the spectra as read and for prepare=True: how many there are, how many
    warned, how many got their published temperature class, and how many one class near it."""
    import csv
    import warnings

    standards = korva.Standards(os.path.join(demo, "stan.rec"), os.path.join(demo, "standards"))
    with open(os.path.join(root, "index.csv"), newline="") as index:
        rows = list(csv.DictReader(index))
    for prepare in (False, True):
        warned = right = near = 0
        for row in rows:
            wavelength, flux = korva.read_spectrum(os.path.join(root, row["file"]))
            with warnings.catch_warnings(record=True) as said:
                warnings.simplefilter("always")
                best = korva.classify(wavelength, flux, standards, prepare=prepare).best
            warned += any(issubclass(w.category, korva.KorvaWarning) for w in said)
            found, published = (best.name[0].upper() if best else "?"), row["temperature_class"]
            right += found == published
            near += (found in CLASS_ORDER and published in CLASS_ORDER and
                     abs(CLASS_ORDER.index(found) - CLASS_ORDER.index(published)) <= 1)
        print("%d %d %d %d %d" % (prepare, len(rows), warned, right, near))


def main():
    step, directory = sys.argv[1], sys.argv[2]
    if step == "survey":
        make_survey(directory)
        return 0
    if step == "peer":
        import numpy as np
        sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
        import classify_peer

        for i in range(SOME_INPUTS):
            classify_peer.classify(np, os.path.join(directory, "spectra", "star%d.rec" % i),
                                   directory)
        return 0
    import korva

    if step == "start":
        return 0
    steps = {"each": lambda: each(korva, directory), "threads": lambda: threads(korva, directory, int(sys.argv[3])),
             "read": lambda: read(korva, sys.argv[3:]),
             "dask": lambda: dask_recipe(korva, directory),
             "realdata": lambda: realdata(korva, sys.argv[3], sys.argv[4])}
    if step in steps:
        steps[step]()
        return 0
    # A script that has korva and numpy loaded already, running the program instead.
    if step == "program":
        return subprocess.run([sys.argv[4], "--jobs", sys.argv[3], "--standards-list", "stan.rec",
                               "--standards-dir", "standards", "--out", "program-reports",
                               "--summary", "program.tsv", "spectra"], cwd=directory,
                              check=False).returncode
    if step == "files":
        result = korva.classify_files(os.path.join(directory, "spectra"),
                                      os.path.join(directory, "standards"),
                                      os.path.join(directory, "module-reports"),
                                      standards_list=os.path.join(directory, "stan.rec"),
                                      jobs=int(sys.argv[3]))
        return 0 if result.status == 0 and len(result.rows) == INPUTS else 1
    for i in range(SOME_INPUTS):
        name = "star%d.rec" % i
        wavelength, flux = korva.read_spectrum(os.path.join(directory, "spectra", name))
        korva.classify(wavelength, flux, os.path.join(directory, "stan.rec"),
                       os.path.join(directory, "standards"), name=name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
