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
       python_module_driver.py start DIR      imports korva and numpy, no more"""
import os
import subprocess
import sys

STANDARDS = 1000
INPUTS = 1000
SOME_INPUTS = 5  # enough work to outweigh the interpreter's start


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
