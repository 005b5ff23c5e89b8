#!/usr/bin/env python3
"""The peer of the typing benchmark: the method of korva-type in vectorised numpy. Reads the
reference library (the .korvaref layout of docs/typing.md) and a file of input spectra, then
types all inputs each time a line "go" arrives on standard input, answering "done N" (N spectra
typed) and, at the end of input, exits. Steps: the input on the log grid, divided by a degree-5
polynomial fitted to ln(flux) with asymmetric clipping, the nearest at rest at 4.5 A, the
cross-correlation shift, the nearest 100 at the shifted spectrum, the resolution trials (the
references as they are), and the weighted medians of the five nearest, with every search but the
resolution trials laying each reference over the input as a + b x reference, and the feature windows times the sample weights stored in
the library.

The inputs file: two little-endian int32 (count, points), then float32 wavelengths[points] and
fluxes[count][points].

Usage: typing_peer.py LIBRARY INPUTS"""
import struct
import sys

import numpy as np

LN_STEP = 1.2e-4
PIXELS = 1611
C = 299792.458
LAMBDA = 3800.0 * np.exp(LN_STEP * np.arange(PIXELS))
X = 2.0 * np.arange(PIXELS) / (PIXELS - 1) - 1.0
WINDOWS = [(3933.7, 4), (3968.5, 4), (3970.1, 8), (4101.7, 12), (4340.5, 12), (3889.0, 6),
           (4026.2, 3), (4143.8, 2), (4387.9, 2), (4471.5, 3), (4199.8, 2), (4541.6, 2),
           (4481.2, 2), (4305.0, 12), (4045.8, 2), (4325.8, 2), (4383.5, 2), (4226.7, 2.5),
           (4077.7, 2), (4215.5, 2), (4175.0, 4), (4185.0, 30), (4584.0, 8), (4064.0, 1.5),
           (4071.7, 1.5), (4250.0, 3), (4274.8, 1.5), (4290.0, 2), (4030.5, 2)]
FEATURES = 1.0 + sum(3.0 * np.exp(-0.5 * ((LAMBDA - c) / s) ** 2) for c, s in WINDOWS)
WEIGHT = FEATURES.astype(np.float32)
LEVELS = [2.5, 3.0, 3.5, 4.0, 4.5, 5.0, 5.5, 6.0, 7.0]


CLASSES = "OBAFGKM"


def parse_type(text):
    """The spectral code and luminosity number of an MK type, as typing/mk_type.cpp reads it."""
    i = 2 if text.startswith("MP") and len(text) > 2 and text[2] in CLASSES else 0
    while i < len(text) and text[i] not in CLASSES:
        i += 1
    j = i + 1
    while j < len(text) and (text[j].isdigit() or text[j] == "."):
        j += 1
    code = 10.0 * CLASSES.index(text[i]) + float(text[i + 1:j])
    rest = text[j:]
    k = min([rest.find(c) for c in "IV" if c in rest] or [-1])
    lum = 0.0
    if k >= 0:
        for roman, value in (("III", 3), ("IV", 4), ("II", 2), ("V", 5), ("I", 1)):
            if rest.startswith(roman, k):
                lum = float(value)
                tail = rest[k + len(roman):].lstrip("ab0")
                if tail[:1] in "-/":
                    for r2, v2 in (("III", 3), ("IV", 4), ("II", 2), ("V", 5), ("I", 1)):
                        if tail.startswith(r2, 1) and v2 != value:
                            lum = (value + v2) / 2.0
                            break
                break
    return code, lum


def read_library(path):
    """The library's resolution, spectra, Teff, parsed types and stored sample weights."""
    data = open(path, "rb").read()
    count, pixels = struct.unpack_from("<II", data, 16)
    fwhm = struct.unpack_from("<d", data, 40)[0]
    at = 48
    teff, types = [], []
    for _ in range(count):
        n = struct.unpack_from("<I", data, at)[0]
        at += 4 + n  # the file name
        n = struct.unpack_from("<I", data, at)[0]
        types.append(parse_type(data[at + 4:at + 4 + n].decode()))
        at += 4 + n
        teff.append(struct.unpack_from("<d", data, at)[0])
        at += 24
    spectra = np.frombuffer(data, dtype="<f4", count=count * pixels, offset=at).reshape(
        count, pixels)
    weights = np.frombuffer(data, dtype="<f4", count=pixels, offset=at + 4 * count * pixels)
    return fwhm, spectra.copy(), np.array(teff), np.array(types), weights.copy()


def broaden(values, fwhm):
    """Gaussian broadening along the last axis, ends held flat."""
    if fwhm <= 0:
        return values
    sigma = fwhm / 2.3548 / (4200.0 * LN_STEP)
    half = int(4 * sigma) + 1
    k = np.exp(-0.5 * (np.arange(-half, half + 1) / sigma) ** 2)
    k = (k / k.sum()).astype(np.float32)
    padded = np.pad(values, [(0, 0)] * (values.ndim - 1) + [(half, half)], mode="edge")
    windows = np.lib.stride_tricks.sliding_window_view(padded, 2 * half + 1, axis=-1)
    return windows @ k


def prepare(wavelength, flux, rv):
    f = np.interp(LAMBDA * (1 + rv / C), wavelength, flux)
    y = np.log(f)
    mask = np.ones(PIXELS, bool)
    for _ in range(6):
        c = np.polynomial.polynomial.polyfit(X[mask], y[mask], 5)
        r = y - np.polynomial.polynomial.polyval(X, c)
        sigma = np.sqrt(np.mean(r[mask] ** 2))
        mask = (r > -0.5 * sigma) & (r < 3 * sigma)
    return np.exp(r).astype(np.float32)


def ccf_rv(p, t):
    a, b = p - p.mean(), t - t.mean()
    sums = np.array([np.dot(a[max(0, k):PIXELS + min(0, k)], b[max(0, -k):PIXELS - max(0, k)])
                     for k in range(-14, 15)])
    i = int(np.argmax(sums))
    off = 0.0
    if 0 < i < 28:
        cur = sums[i - 1] - 2 * sums[i] + sums[i + 1]
        if cur < 0:
            off = 0.5 * (sums[i - 1] - sums[i + 1]) / cur
    return (np.exp((i - 14 + off) * LN_STEP) - 1) * C


def fitted_distances(refs, p, weight):
    """Weighted mean square residual of p after each reference is fitted to it as a + b ref
    (b at least 0), on values less 1 as the engine sums them."""
    wsum = weight.sum()
    s = p - 1.0
    r = refs - 1.0
    ws, wss = weight @ s, weight @ (s * s)
    wr, wrr, wrs = r @ weight, (r * r) @ weight, r @ (weight * s)
    var_r = wrr - wr * wr / wsum
    cov = wrs - ws * wr / wsum
    var_s = wss - ws * ws / wsum
    fit = (var_r > 0) & (cov > 0)
    residual = np.where(fit, var_s - cov * cov / np.where(fit, var_r, 1.0), var_s)
    return np.maximum(residual, 0.0) / wsum


def type_one(wavelength, flux, levels, fwhm, start, teff, weight):
    wsum = weight.sum()
    p0 = prepare(wavelength, flux, 0.0)
    d = fitted_distances(levels[start], p0, weight)
    rv = ccf_rv(p0, levels[start][np.argmin(d)])
    p = prepare(wavelength, flux, rv)
    d = fitted_distances(levels[start], p, weight)
    short = np.argpartition(d, 100)[:100]
    trials = [(0.0, l) for l in range(len(levels))] + [
        (np.sqrt(fwhm ** 2 - q ** 2), 0) for q in (0.5, 1.0, 1.5, 2.0)]
    best = None
    for kernel, level in trials:
        pp = broaden(p[None, :], kernel)[0]
        dd = ((levels[level][short] - pp) ** 2) @ weight / wsum
        score = np.sort(dd)[:5].sum()
        if best is None or score < best[0]:
            best = (score, level, pp)
    dd = fitted_distances(levels[best[1]][short], best[2], weight)
    near = np.argsort(dd)[:5]
    near, dist = short[near], np.sqrt(dd[near])
    w = 1 / np.maximum(dist, 1e-12)
    order = np.argsort(teff[near])
    run = np.cumsum(w[order])
    return teff[near][order][np.searchsorted(run, 0.5 * run[-1])]


def read_inputs(path):
    """The inputs file's wavelengths and its fluxes (inputs x points), in double."""
    count, points = np.fromfile(path, dtype="<i4", count=2)
    values = np.fromfile(path, dtype="<f4", offset=8)
    return values[:points].astype(np.float64), values[points:].reshape(count, points).astype(
        np.float64)


def serve(fluxes, type_flux):
    """Answers "ready", then types every input with type_flux(flux) each time a line "go" arrives
    and answers "done N"; stops at the end of input or at any other line."""
    print("ready", flush=True)
    for line in sys.stdin:
        if line.strip() != "go":
            break
        for f in fluxes:
            type_flux(f)
        print("done %d" % len(fluxes), flush=True)


def main():
    fwhm, spectra, teff, types, learned = read_library(sys.argv[1])
    levels = [spectra] + [broaden(spectra, np.sqrt(l * l - fwhm * fwhm)) for l in LEVELS
                          if l > fwhm + 0.25]
    start = min(range(len(levels)), key=lambda i: abs(([fwhm] + [l for l in LEVELS
                                                               if l > fwhm + 0.25])[i] - 4.5))
    weight = WEIGHT * learned
    wavelength, fluxes = read_inputs(sys.argv[2])
    serve(fluxes, lambda f: type_one(wavelength, f, levels, fwhm, start, teff, weight))


if __name__ == "__main__":
    main()
