#!/usr/bin/env bash
# Builds one libFuzzer target (clang, address and undefined-behaviour sanitizers) and runs it.
#   fuzz/run.sh <target> [seconds] [seed corpus dir]
# e.g. fuzz/run.sh fuzz_spectrum_reader 180
# New inputs go to build-fuzz/corpus/<target>; crashes to build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:?usage: fuzz/run.sh <target> [seconds] [seed corpus dir]}
seconds=${2:-60}
name=${target#fuzz_}
seeds=${3:-fuzz/corpus/${name%_reader}}

cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DKORVA_SANITIZE=ON \
      -DKORVA_TESTS=OFF -DKORVA_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
ninja -C build-fuzz "$target"

work=build-fuzz/corpus/$target
mkdir -p "$work" build-fuzz/artifacts
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
corpora=("$work")
[ -d "$seeds" ] && corpora+=("$seeds")
"build-fuzz/fuzz/$target" -max_total_time="$seconds" -artifact_prefix=build-fuzz/artifacts/ \
    "${corpora[@]}"
