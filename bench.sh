#!/usr/bin/env bash
# Builds the benchmarks optimised and prints their figures. Benchmarks never fail the build.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh --bench
cmake --preset bench >/dev/null
cmake --build --preset bench
export QT_QPA_PLATFORM=offscreen
export KORVA_SOURCE_DIR="$PWD"
# The matplotlib peer needs the system Python, where Debian installs python3-matplotlib.
export PATH="/usr/bin:$PATH"
for program in build-bench/bench/*_bench; do
  echo "== $(basename "$program")"
  "$program" "$@"
done
