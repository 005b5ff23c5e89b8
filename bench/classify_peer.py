#!/usr/bin/env python3
"""The peer of the classification benchmark: the same steps in vectorised numpy, reading every
file with numpy.loadtxt: resample onto 3800 to 4610 angstrom in steps of 0.5, the lag of -20 to
+20 samples with the smallest sum of squares, the root-mean-square difference at that lag over
samples 20 .. n - 1 divided by n, the report written and read back for the best.

Usage: classify_peer.py PROGRAM_FILE DIRECTORY [RUNS] (DIRECTORY holding stan.rec and
standards/; the figure is the median of RUNS runs, 3 by default)."""
import os
import statistics
import sys
import time

MAX_LAG = 20


def classify(np, program_path, directory):
    grid = 3800.0 + 0.5 * np.arange(1621 + 1 + MAX_LAG, dtype=np.float64)
    x, y = np.loadtxt(program_path, comments="#", usecols=(0, 1), unpack=True)
    n = int(np.count_nonzero(grid[:1621] <= x[-1]))
    p = np.interp(grid[:n], x, y).astype(np.float32)
    with open(os.path.join(directory, "stan.rec")) as f:
        names = f.read().split()
    lines = ["autoclass output for: %s\n" % os.path.basename(program_path)]
    lags = np.arange(-MAX_LAG, MAX_LAG + 1)
    for name in names:
        sx, sy = np.loadtxt(os.path.join(directory, "standards", name), comments="#",
                            usecols=(0, 1), unpack=True)
        s = np.interp(grid[:n + MAX_LAG], sx, sy).astype(np.float32)
        padded = np.concatenate([np.full(MAX_LAG, np.nan, dtype=np.float32), s])
        windows = np.lib.stride_tricks.sliding_window_view(padded, n)[:2 * MAX_LAG + 1]
        sums = np.nansum((p[None, :] - windows) ** 2, axis=1, dtype=np.float32)
        lag = int(lags[np.argmin(sums)])
        d = s[MAX_LAG + lag:n + lag] - p[MAX_LAG:n]
        rms = float(np.sqrt(np.sum(d * d, dtype=np.float32) / n))
        lines.append("%20s %f %d\n" % (name, rms, lag))
    report = os.path.join(directory, "program.peer.acor")
    with open(report, "w") as f:
        f.writelines(lines)
    best, best_value = None, 10000.0
    with open(report) as f:
        f.readline()
        tokens = f.read().split()
    for i in range(0, len(tokens) - 2, 3):
        if float(tokens[i + 1]) < best_value:
            best, best_value = tokens[i], float(tokens[i + 1])
    os.remove(report)
    return len(names), best


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__)
        return 2
    try:
        import numpy as np
    except ImportError:
        print(f"numpy peer: no numpy for {sys.executable} (Debian: python3-numpy); no peer figure")
        return 0
    runs = int(sys.argv[3]) if len(sys.argv) == 4 else 3
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        count, best = classify(np, sys.argv[1], sys.argv[2])
        times.append((time.perf_counter() - start) * 1000)
    total = statistics.median(times)
    print(f"numpy peer: {total / count:.4f} ms per standard ({total:.0f} ms for {count}, "
          f"median of {runs}; best {best})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
