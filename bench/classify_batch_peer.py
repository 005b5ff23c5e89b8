#!/usr/bin/env python3
"""The numpy peer of the batch benchmark, written as a user would write the survey run: read the
standards once, put every spectrum on the grid of 3800 to 4610 angstrom in steps of 0.5 with
numpy.interp, and get the 41 lag sums of a block of inputs against all standards from one
float32 matrix product (OpenBLAS sgemm): sum (p - s)^2 = sum p^2 + sum s^2 - 2 p.s over the
samples each lag pairs. The root-mean-square difference at the chosen lag is summed over samples
20 .. n - 1 and divided by n; best and second are ranked on the values written with six
decimals, the first of equals winning, among the values below 10000.

Usage: classify_batch_peer.py STANDARDS_LIST STANDARDS_DIR INPUT_LIST OUT_TSV
Writes one line per input to OUT_TSV: input file name, best, best lag, second."""
import os
import sys

MAX_LAG = 20
GRID_POINTS = 1621
SKIPPED = 20
BLOCK = 64  # inputs per matrix product
NO_RESULT = 10000.0  # a difference at or above it is no result


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    try:
        import numpy as np
    except ImportError:
        print(f"numpy peer: no numpy for {sys.executable} (Debian: python3-numpy)")
        return 3
    standards_list, standards_dir, input_list, out_path = sys.argv[1:]
    grid = 3800.0 + 0.5 * np.arange(GRID_POINTS + MAX_LAG, dtype=np.float64)
    n = GRID_POINTS  # every input covers the whole grid
    lags = np.arange(-MAX_LAG, MAX_LAG + 1)
    with open(standards_list) as f:
        names = f.read().split()

    # The standards once: each lag's window of n samples, zero where the lag has no partner.
    padded = np.zeros((len(names), MAX_LAG + n + MAX_LAG), dtype=np.float32)
    for j, name in enumerate(names):
        x, y = np.loadtxt(os.path.join(standards_dir, name), usecols=(0, 1), unpack=True)
        padded[j, MAX_LAG:] = np.interp(grid, x, y)
    windows = np.stack([padded[:, MAX_LAG + lag:MAX_LAG + lag + n] for lag in lags], axis=1)
    valid = np.ones((len(lags), n), dtype=np.float32)
    for i, lag in enumerate(lags):
        valid[i, :max(0, -lag)] = 0.0
    standard_squares = np.einsum("jlk,jlk->jl", windows, windows)
    matrix = windows.reshape(-1, n)  # (standards x lags) rows

    with open(input_list) as f:
        inputs = f.read().split()
    lines = []
    for start in range(0, len(inputs), BLOCK):
        block = inputs[start:start + BLOCK]
        programs = np.empty((n, len(block)), dtype=np.float32)
        for i, path in enumerate(block):
            x, y = np.loadtxt(path, usecols=(0, 1), unpack=True)
            programs[:, i] = np.interp(grid[:n], x, y)
        cross = (matrix @ programs).reshape(len(names), len(lags), len(block))
        program_squares = valid @ (programs * programs)  # (lags x inputs)
        sums = program_squares[None, :, :] + standard_squares[:, :, None] - 2.0 * cross
        best_lags = lags[np.argmin(sums, axis=1)]  # (standards x inputs)
        for i, path in enumerate(block):
            p = programs[SKIPPED:, i]
            rows = np.arange(len(names))
            columns = SKIPPED + MAX_LAG + best_lags[:, i, None] + np.arange(n - SKIPPED)
            d = padded[rows[:, None], columns] - p[None, :]
            rms = np.sqrt(np.sum(d * d, axis=1, dtype=np.float32) / n)
            written = np.round(rms.astype(np.float64), 6)
            order = [j for j in np.argsort(written, kind="stable") if written[j] < NO_RESULT]
            best = f"{names[order[0]]}\t{best_lags[order[0], i]}" if order else "\t"
            second = names[order[1]] if len(order) > 1 else ""
            lines.append(f"{os.path.basename(path)}\t{best}\t{second}\n")
    with open(out_path, "w") as f:
        f.writelines(lines)
    return 0


if __name__ == "__main__":
    sys.exit(main())
