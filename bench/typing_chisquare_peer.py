#!/usr/bin/env python3
"""The plain peer of the typing benchmark: a chi-square nearest neighbour in numpy, as a script
written for a survey would type. Reads the reference library (the .korvaref layout of
docs/typing.md) and a file of input spectra, then, each time a line "go" arrives on standard
input, types every input and answers "done N"; at the end of input it exits. Per input: the flux
on the library's log grid, divided by a degree-5 polynomial fitted to it once, and the library
star of least weighted chi-square (the feature windows times the library's stored weights) at
the library's own resolution, from three matrix-vector products over all stars.

The inputs file: two little-endian int32 (count, points), then float32 wavelengths[points] and
fluxes[count][points].

Usage: typing_chisquare_peer.py LIBRARY INPUTS"""
import struct
import sys

import numpy as np

LN_STEP = 1.2e-4
PIXELS = 1611
LAMBDA = 3800.0 * np.exp(LN_STEP * np.arange(PIXELS))
X = 2.0 * np.arange(PIXELS) / (PIXELS - 1) - 1.0
WINDOWS = [(3933.7, 4), (3968.5, 4), (3970.1, 8), (4101.7, 12), (4340.5, 12), (3889.0, 6),
           (4026.2, 3), (4143.8, 2), (4387.9, 2), (4471.5, 3), (4199.8, 2), (4541.6, 2),
           (4481.2, 2), (4305.0, 12), (4045.8, 2), (4325.8, 2), (4383.5, 2), (4226.7, 2.5),
           (4077.7, 2), (4215.5, 2), (4175.0, 4), (4185.0, 30), (4584.0, 8), (4064.0, 1.5),
           (4071.7, 1.5), (4250.0, 3), (4274.8, 1.5), (4290.0, 2), (4030.5, 2)]
FEATURES = 1.0 + sum(3.0 * np.exp(-0.5 * ((LAMBDA - c) / s) ** 2) for c, s in WINDOWS)


def read_library(path):
    """The spectra (stars x PIXELS, float32) and the stored sample weights of a version 2 file."""
    data = open(path, "rb").read()
    count, pixels = struct.unpack_from("<II", data, 16)
    at = 48
    for _ in range(count):
        for _field in range(2):  # the file name and the type
            n = struct.unpack_from("<I", data, at)[0]
            at += 4 + n
        at += 24  # teff, logg, feh
    spectra = np.frombuffer(data, dtype="<f4", count=count * pixels, offset=at)
    weights = np.frombuffer(data, dtype="<f4", count=pixels, offset=at + 4 * count * pixels)
    return spectra.reshape(count, pixels).copy(), weights.copy()


def main():
    spectra, weights = read_library(sys.argv[1])
    w = (FEATURES * weights).astype(np.float32)
    own = (spectra * spectra) @ w  # the library's share of every chi-square, made once
    count, points = np.fromfile(sys.argv[2], dtype="<i4", count=2)
    values = np.fromfile(sys.argv[2], dtype="<f4", offset=8)
    wavelength = values[:points].astype(np.float64)
    fluxes = values[points:].reshape(count, points).astype(np.float64)
    print("ready", flush=True)
    for line in sys.stdin:
        if line.strip() != "go":
            break
        for f in fluxes:
            s = np.interp(LAMBDA, wavelength, f)
            s = (s / np.polynomial.polynomial.polyval(
                X, np.polynomial.polynomial.polyfit(X, s, 5))).astype(np.float32)
            ws = w * s
            chi = own - 2.0 * (spectra @ ws) + ws @ s
            int(np.argmin(chi))
        print("done %d" % len(fluxes), flush=True)


if __name__ == "__main__":
    main()
