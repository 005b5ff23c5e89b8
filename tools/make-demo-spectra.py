#!/usr/bin/env python3
"""Writes the example program spectra of the demo workspace (data/demo/).

Synthetic stellar-like spectra from 3700 to 4699 angstrom at 1 angstrom steps: a black-body
continuum scaled to a peak near 1.0, multiplied by absorption lines whose strengths follow the
spectral type (broad Balmer lines in the hot stars, strong Ca II H and K, the G band and metal
lines in the cool ones), plus a little noise from a fixed seed. Deterministic: the same files on
every run. Written as "%8.2f %f" lines, the format the program reads and writes.

Usage: tools/make-demo-spectra.py [output directory, default data/demo]
"""

import math
import pathlib
import random
import sys

FIRST_ANGSTROM = 3700
LAST_ANGSTROM = 4699
HC_OVER_K = 1.4388e8  # angstrom kelvin

BALMER = [3797.90, 3835.38, 3889.05, 3970.07, 4101.74, 4340.47]  # H10 .. H-gamma
CALCIUM_HK = [3933.66, 3968.47]
METALS = [4045.81, 4063.59, 4071.74, 4077.71, 4215.52, 4226.73, 4383.55, 4404.75, 4030.75]
G_BAND = 4300.0
HELIUM = [4026.19, 4387.93, 4471.48]
MAGNESIUM_II = 4481.13

# name, temperature K, Balmer depth and Lorentz half width (A), Ca II depth and width,
# metal depth, G band depth, He I depth, Mg II depth, noise sigma, comment lines
STARS = [
    ("b8v_demo.txt", 12000, 0.45, 9.0, 0.05, 0.8, 0.01, 0.00, 0.10, 0.12, 0.003,
     ["# KORVA demo spectrum: synthetic B8 V star",
      "# wavelength (angstrom)  flux (arbitrary, peak near 1)",
      "C made by tools/make-demo-spectra.py"]),
    ("a0v_demo.txt", 9500, 0.55, 12.0, 0.15, 1.0, 0.03, 0.00, 0.00, 0.15, 0.003, []),
    ("f5v_demo.txt", 6500, 0.40, 5.0, 0.60, 2.0, 0.18, 0.15, 0.00, 0.08, 0.004, []),
    ("g2v_demo.txt", 5800, 0.25, 2.0, 0.80, 3.0, 0.35, 0.35, 0.00, 0.05, 0.004, []),
    ("k0v_demo.txt", 5000, 0.15, 1.5, 0.85, 3.5, 0.45, 0.45, 0.00, 0.04, 0.005, []),
]


def planck(wavelength, temperature):
    """Black-body intensity per unit wavelength, in arbitrary units."""
    return wavelength ** -5 / math.expm1(HC_OVER_K / (wavelength * temperature))


def gaussian(wavelength, centre, sigma):
    return math.exp(-0.5 * ((wavelength - centre) / sigma) ** 2)


def lorentzian(wavelength, centre, half_width):
    return 1.0 / (1.0 + ((wavelength - centre) / half_width) ** 2)


def transmission(w, star):
    """Fraction of the continuum left at wavelength w by all lines of the star."""
    (_, _, balmer_depth, balmer_width, ca_depth, ca_width, metal_depth, g_depth, he_depth,
     mg_depth, _, _) = star
    kept = 1.0
    for centre in BALMER:
        kept *= 1.0 - balmer_depth * lorentzian(w, centre, balmer_width)
    for centre in CALCIUM_HK:
        kept *= 1.0 - ca_depth * gaussian(w, centre, ca_width)
    for centre in METALS:
        kept *= 1.0 - metal_depth * gaussian(w, centre, 1.2)
    kept *= 1.0 - g_depth * gaussian(w, G_BAND, 8.0)
    for centre in HELIUM:
        kept *= 1.0 - he_depth * gaussian(w, centre, 2.5)
    kept *= 1.0 - mg_depth * gaussian(w, MAGNESIUM_II, 1.5)
    return kept


def spectrum(star, seed):
    name, temperature = star[0], star[1]
    noise_sigma = star[10]
    noise = random.Random(seed)
    wavelengths = range(FIRST_ANGSTROM, LAST_ANGSTROM + 1)
    peak = max(planck(w, temperature) for w in wavelengths)
    rows = []
    for w in wavelengths:
        continuum = 0.97 * planck(w, temperature) / peak
        flux = continuum * transmission(w, star) + noise.gauss(0.0, noise_sigma)
        rows.append((float(w), max(flux, 0.0)))
    return name, rows


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    out_dir = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "data" / "demo"
    out_dir.mkdir(parents=True, exist_ok=True)
    for seed, star in enumerate(STARS, start=1):
        name, rows = spectrum(star, seed)
        lines = [comment + "\n" for comment in star[11]]
        lines += ["%8.2f %f\n" % row for row in rows]
        (out_dir / name).write_text("".join(lines))
        print("wrote", out_dir / name, len(rows), "samples")


if __name__ == "__main__":
    main()
