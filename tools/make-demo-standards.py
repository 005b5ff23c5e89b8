#!/usr/bin/env python3
"""Writes the library of standard spectra and the example program spectra of the demo workspace.

Synthetic spectra from 3750 to 4700 angstrom at 1 angstrom steps for the types O5 to M5 in the
luminosity classes V and III. Each is a continuum times absorption lines whose strengths follow
the temperature as a classifier expects them:
  - the Balmer lines are strongest near A0 and weaken to both sides; their pressure-broadened
    wings are wide in dwarfs and narrow in giants;
  - Ca II K and H grow from the A stars to the late types;
  - the G band (CH, 4300) appears in the late F stars and is strongest in G and K;
  - He I (4026, 4144, 4388, 4471) belongs to the B stars, He II (4200, 4542, 4686) to the O stars;
  - metal lines (Fe I, Ca I 4226) grow to the cool stars, Mg II 4481 peaks in the A stars;
  - TiO bands (heads at 4584, 4626, 4668 and 4422, shaded to the red) mark the M stars;
  - luminosity: Sr II 4077 and 4215 and the CN band at 4216 are stronger in giants, Ca I 4226
    in dwarfs.
Each star is written twice: rectified (continuum 1, ".rec") and normalised (the black-body
continuum of its temperature scaled to a peak of 1, ".nor"). The standards go to standards/ and
are listed in stan.rec and stan.nor, with their types in standards/types.tsv (a header line
"file<TAB>type", then a file name and its type a line); the program spectra, of types between the standards, with
more noise and a small Doppler shift, go beside the lists. Deterministic: fixed seeds, the same
files on every run.

Usage: tools/make-demo-standards.py [demo directory, default data/demo]
"""

import math
import pathlib
import random
import sys

FIRST_ANGSTROM = 3750
LAST_ANGSTROM = 4700
HC_OVER_K = 1.4388e8  # angstrom kelvin

BALMER = [3797.90, 3835.38, 3889.05, 3970.07, 4101.74, 4340.47]  # H10 .. H-gamma
HE_I = [4026.19, 4143.76, 4387.93, 4471.48]
HE_II = [4199.83, 4541.59, 4685.68]
FE_I = [4045.81, 4063.59, 4071.74, 4143.87, 4260.47, 4271.76, 4325.76, 4383.55, 4404.75,
        4415.12, 4528.61]
TIO_HEADS = [4422.0, 4584.0, 4626.0, 4668.0]

# type, temperature of the dwarf (K), temperature of the giant (K)
TYPES = [
    ("o5", 42000, 40000), ("b0", 30000, 28000), ("b5", 15500, 14000), ("a0", 9700, 9500),
    ("a5", 8200, 8000), ("f0", 7200, 7000), ("f5", 6500, 6400), ("g0", 5900, 5500),
    ("g5", 5600, 5000), ("k0", 5200, 4700), ("k5", 4400, 4000), ("m0", 3800, 3700),
    ("m5", 3100, 3300),
]

# name, temperature (K), giant, noise sigma, Doppler shift (angstrom); each between two standards
PROGRAMS = [
    ("hd_b2v", 21000, False, 0.012, 1.1),
    ("hd_a2v", 9000, False, 0.010, -0.8),
    ("hd_f8v", 6100, False, 0.010, 1.5),
    ("hd_g8iii", 4850, True, 0.012, -1.2),
    ("hd_k3iii", 4300, True, 0.012, 0.9),
    ("hd_m2v", 3500, False, 0.015, 2.0),
]


def planck(wavelength, temperature):
    """Black-body intensity per unit wavelength, in arbitrary units."""
    return wavelength ** -5 / math.expm1(HC_OVER_K / (wavelength * temperature))


def gaussian(x, centre, sigma):
    return math.exp(-0.5 * ((x - centre) / sigma) ** 2)


def lorentzian(x, centre, half_width):
    return 1.0 / (1.0 + ((x - centre) / half_width) ** 2)


def logistic(x):
    return 1.0 / (1.0 + math.exp(-x))


def line_strengths(t, giant):
    """Depths and widths of every feature at temperature t (K)."""
    log_t = math.log10(t)
    return {
        "balmer": 0.08 + 0.62 * math.exp(-((log_t - 3.99) / 0.17) ** 2),
        "balmer_width": (5.5 if giant else 12.0) * (0.4 + 0.6 * math.exp(-((log_t - 3.99) / 0.2) ** 2)),
        "ca_k": 0.03 + 0.85 * logistic((7600 - t) / 700),
        "ca_width": 1.2 + 3.0 * logistic((6500 - t) / 800),
        "g_band": 0.45 * math.exp(-((t - 5000) / 1000) ** 2),
        "he_i": 0.32 * math.exp(-((log_t - 4.33) / 0.11) ** 2),
        "he_ii": 0.28 * min(1.0, max(0.0, (t - 29000) / 12000)),
        "metals": 0.55 * logistic((6200 - t) / 700),
        "mg_ii": 0.22 * math.exp(-((t - 9500) / 2500) ** 2),
        "ca_i": (0.25 if giant else 0.6) * logistic((5200 - t) / 500),
        "sr_ii": (0.45 if giant else 0.2) * logistic((7000 - t) / 800),
        "cn": (0.25 if giant else 0.05) * math.exp(-((t - 4700) / 800) ** 2),
        "tio": 0.6 * min(1.0, max(0.0, (4000 - t) / 900)),
    }


def tio_band(w, head):
    """Fraction kept by a TiO band with its head at `head`, shaded to the red over 35 angstrom."""
    if w < head:
        return 1.0 - math.exp(-(head - w) / 1.0)  # sharp edge
    return math.exp(-(w - head) / 35.0)


def transmission(w, s):
    """Fraction of the continuum left at wavelength w by all features of strengths s."""
    kept = 1.0
    for centre in BALMER:
        kept *= 1.0 - s["balmer"] * lorentzian(w, centre, s["balmer_width"])
    kept *= 1.0 - s["ca_k"] * gaussian(w, 3933.66, s["ca_width"])
    kept *= 1.0 - 0.8 * s["ca_k"] * gaussian(w, 3968.47, s["ca_width"])
    kept *= 1.0 - s["g_band"] * gaussian(w, 4305.0, 7.0)
    for centre in HE_I:
        kept *= 1.0 - s["he_i"] * gaussian(w, centre, 2.2)
    for centre in HE_II:
        kept *= 1.0 - s["he_ii"] * gaussian(w, centre, 2.5)
    for centre in FE_I:
        kept *= 1.0 - s["metals"] * gaussian(w, centre, 1.3)
    kept *= 1.0 - s["mg_ii"] * gaussian(w, 4481.13, 1.6)
    kept *= 1.0 - s["ca_i"] * gaussian(w, 4226.73, 1.6)
    for centre in (4077.71, 4215.52):
        kept *= 1.0 - s["sr_ii"] * gaussian(w, centre, 1.3)
    if w <= 4216.0:  # CN band head at 4216, shaded to the violet
        kept *= 1.0 - s["cn"] * math.exp(-(4216.0 - w) / 25.0)
    for head in TIO_HEADS:
        kept *= 1.0 - s["tio"] * tio_band(w, head)
    return max(kept, 0.0)


def star(temperature, giant, noise_sigma, shift, seed):
    """Rectified and normalised fluxes on the wavelength grid."""
    s = line_strengths(temperature, giant)
    noise = random.Random(seed)
    wavelengths = range(FIRST_ANGSTROM, LAST_ANGSTROM + 1)
    peak = max(planck(w, temperature) for w in wavelengths)
    rectified, normalised = [], []
    for w in wavelengths:
        kept = transmission(w - shift, s)
        grain = noise.gauss(0.0, noise_sigma)
        rectified.append((w, max(kept + grain, 0.0)))
        normalised.append((w, max(planck(w, temperature) / peak * kept + grain, 0.0)))
    top = max(f for _, f in normalised)
    normalised = [(w, f / top) for w, f in normalised]
    return rectified, normalised


def write(path, rows, title):
    lines = ["# " + title + "\n", "# made by tools/make-demo-standards.py\n"]
    lines += ["%d %.4f\n" % row for row in rows]
    path.write_text("".join(lines))


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    demo = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "data" / "demo"
    standards = demo / "standards"
    standards.mkdir(parents=True, exist_ok=True)
    listed = {"rec": [], "nor": []}
    types = ["file\ttype\n"]
    seed = 100
    for name, dwarf_t, giant_t in TYPES:
        for klass, temperature in (("v", dwarf_t), ("iii", giant_t)):
            seed += 1
            rectified, normalised = star(temperature, klass == "iii", 0.003, 0.0, seed)
            stem = name + klass
            title = "KORVA demo standard: synthetic %s %s, %d K" % (
                name.upper(), klass.upper(), temperature)
            write(standards / (stem + ".rec"), rectified, title + ", rectified")
            write(standards / (stem + ".nor"), normalised, title + ", normalised")
            listed["rec"].append(stem + ".rec")
            listed["nor"].append(stem + ".nor")
            published = "%s %s" % (name.upper(), klass.upper())
            types += ["%s.rec\t%s\n" % (stem, published), "%s.nor\t%s\n" % (stem, published)]
    for suffix, names in listed.items():
        (demo / ("stan." + suffix)).write_text("\n".join(names) + "\n")
    (standards / "types.tsv").write_text("".join(types))
    for name, temperature, giant, noise_sigma, shift in PROGRAMS:
        seed += 1
        rectified, normalised = star(temperature, giant, noise_sigma, shift, seed)
        title = "KORVA demo program star, %d K, %s" % (temperature, "giant" if giant else "dwarf")
        write(demo / (name + ".rec"), rectified, title + ", rectified")
        write(demo / (name + ".nor"), normalised, title + ", normalised")
    print("wrote", 2 * len(listed["rec"]), "standards and", 2 * len(PROGRAMS),
          "program spectra under", demo)


if __name__ == "__main__":
    main()
