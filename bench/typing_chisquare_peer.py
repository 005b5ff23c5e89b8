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
import sys

import numpy as np

sys.dont_write_bytecode = True  # the peer it imports is run from the source tree: leave no cache
from typing_peer import FEATURES, LAMBDA, X, read_inputs, read_library, serve


def main():
    _, spectra, _, _, weights = read_library(sys.argv[1])
    w = (FEATURES * weights).astype(np.float32)
    own = (spectra * spectra) @ w  # the library's share of every chi-square, made once
    wavelength, fluxes = read_inputs(sys.argv[2])

    def type_flux(f):
        s = np.interp(LAMBDA, wavelength, f)
        s = (s / np.polynomial.polynomial.polyval(
            X, np.polynomial.polynomial.polyfit(X, s, 5))).astype(np.float32)
        ws = w * s
        chi = own - 2.0 * (spectra @ ws) + ws @ s
        int(np.argmin(chi))

    serve(fluxes, type_flux)


if __name__ == "__main__":
    main()
