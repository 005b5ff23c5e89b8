#!/usr/bin/env python3
"""The peer of the plot paint benchmark: matplotlib's Agg drawing the same four polylines at the
same size (1 pixel wide, not antialiased, with axes and ticks), milliseconds per full draw.

Usage: paint_peer.py POINTS_FILE [--serve], POINTS_FILE as written by paint_bench (first line:
width height xOrigin xSpan yOrigin ySpan; then per slot a count and that many "wavelength flux"
lines). With --serve it prints "ready", then draws once for each line read from standard input
and prints the milliseconds of that draw, so that its draws can be paired with others."""
import statistics
import sys
import time


def read_points(path):
    with open(path) as f:
        tokens = f.read().split()
    width, height, x0, xspan, y0, yspan = (int(v) for v in tokens[:6])
    at = 6
    curves = []
    while at < len(tokens):
        count = int(tokens[at])
        values = [float(v) for v in tokens[at + 1:at + 1 + 2 * count]]
        curves.append((values[0::2], values[1::2]))
        at += 1 + 2 * count
    return width, height, (x0, x0 + xspan), (y0 / 10, (y0 + yspan) / 10), curves


def main():
    serve = sys.argv[2:] == ["--serve"]
    if len(sys.argv) != 2 and not serve:
        print(__doc__)
        return 2
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print(f"matplotlib peer: no matplotlib for {sys.executable} (Debian: python3-matplotlib; "
              "put the python3 that has it first on PATH); no peer figure")
        return 0
    width, height, xlim, ylim, curves = read_points(sys.argv[1])
    dpi = 100
    fig = plt.figure(figsize=(width / dpi, height / dpi), dpi=dpi)
    ax = fig.add_axes([0.05, 0.125, 0.9, 0.75])
    colours = ["#800080", "#008000", "#0000ff", "#ff0000"]  # slots 3, 2, 1, 0
    for (xs, ys), colour in zip(curves, colours):
        ax.plot(xs, ys, color=colour, linewidth=72 / dpi, antialiased=False)
    ax.set_xlim(*xlim)
    ax.set_ylim(*ylim)
    fig.canvas.draw()  # warm up: fonts, caches
    if serve:
        print("ready", flush=True)
        for _ in sys.stdin:
            start = time.perf_counter()
            fig.canvas.draw()
            print(f"{(time.perf_counter() - start) * 1000:.4f}", flush=True)
        return 0
    times = []
    for _ in range(20):
        start = time.perf_counter()
        fig.canvas.draw()
        times.append((time.perf_counter() - start) * 1000)
    print(f"matplotlib peer (Agg, {len(curves)} polylines of {len(curves[0][0])} points, "
          f"{width} x {height}): {statistics.median(times):.1f} ms per draw (median of 20)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
