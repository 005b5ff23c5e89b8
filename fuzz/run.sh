#!/usr/bin/env bash
# Builds one libFuzzer target (clang, address and undefined-behaviour sanitizers) and runs it.
#   fuzz/run.sh <target> [seconds] [seed corpus dir] [-- further libFuzzer options]
# e.g. fuzz/run.sh fuzz_spectrum_reader 180
#      fuzz/run.sh fuzz_spectrum_reader 600 "" -- -fork=8
# Inputs may reach 2 MB from the start, past a full slot of samples and across the reader's
# blocks. New inputs go to build-fuzz/corpus/<target>; crashes to build-fuzz/artifacts/; the logs
# of -fork and -jobs runs to build-fuzz/logs/<target>-<pid>/. Several runs, of one target or of
# many, may run at once: the build is taken in turns and each run keeps its logs apart.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:?usage: fuzz/run.sh <target> [seconds] [seed corpus dir] [-- libFuzzer options]}
seconds=${2:-60}
name=${target#fuzz_}
seeds=${3:-fuzz/corpus/${name%_reader}}
shift $(($# < 3 ? $# : 3))
[ "${1:-}" = "--" ] && shift

mkdir -p build-fuzz
{
  flock 9
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DKORVA_SANITIZE=ON \
        -DKORVA_TESTS=OFF -DKORVA_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
  ninja -C build-fuzz "$target"
} 9>build-fuzz/.build-lock

root=$PWD
work=$root/build-fuzz/corpus/$target
logs=$root/build-fuzz/logs/$target-$$
mkdir -p "$work" "$logs" "$root/build-fuzz/artifacts"
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
corpora=("$work")
[ -d "$seeds" ] && corpora+=("$(realpath "$seeds")")
cd "$logs"
"$root/build-fuzz/fuzz/$target" -max_total_time="$seconds" -max_len=2097152 -len_control=0 \
    -artifact_prefix="$root/build-fuzz/artifacts/" "$@" "${corpora[@]}"
