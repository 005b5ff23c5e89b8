#!/usr/bin/env bash
# Builds one libFuzzer target (clang, address and undefined-behaviour sanitizers) and runs it.
#   fuzz/run.sh <target> [seconds] [seed corpus dir] [-- further libFuzzer options]
# e.g. fuzz/run.sh fuzz_spectrum_reader 180
#      fuzz/run.sh fuzz_fits_reader 1200 "" -- -fork=2 -ignore_crashes=1
#      fuzz/run.sh fuzz_spectrum_reader 600 "" -- -fork=8
# Inputs may reach 2 MB from the start, past a full slot of samples and across the reader's
# blocks. New inputs go to build-fuzz/corpus/<target>; crashes to build-fuzz/artifacts/; the logs
# of -fork and -jobs runs to build-fuzz/logs/<target>-<pid>/. Several runs, of one target or of
# many, may run at once: the build is taken in turns and each run keeps its logs apart.
# The targets link a CFITSIO built here from Debian's source package with the fuzzer's coverage
# and the address sanitizer (build-fuzz/cfitsio/), so that the fuzzer sees inside the library:
# the first run enables deb-src for bookworm if no source is configured (as root) and fetches it.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:?usage: fuzz/run.sh <target> [seconds] [seed corpus dir] [-- libFuzzer options]}
seconds=${2:-60}
name=${target#fuzz_}
seeds=${3:-fuzz/corpus/${name%_reader}}
shift $(($# < 3 ? $# : 3))
[ "${1:-}" = "--" ] && shift

# Builds the instrumented static CFITSIO, with a pkg-config file that names it, into
# build-fuzz/cfitsio/ unless it is there.
build_cfitsio() {
  local dir=$PWD/build-fuzz/cfitsio
  [ -f "$dir/lib/libcfitsio.a" ] && [ -f "$dir/lib/pkgconfig/cfitsio.pc" ] && return
  mkdir -p "$dir/src" "$dir/lib/pkgconfig" "$dir/include"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    # The machine's own bookworm sources, as source entries: its mirrors, its keys.
    local entries=""
    for f in /etc/apt/sources.list.d/*.sources; do
      grep -qs 'bookworm' "$f" && entries+=$(sed 's/^Types: deb$/Types: deb-src/' "$f")$'\n\n'
    done
    [ -n "$entries" ] &&
      printf '%s' "$entries" | "${sudo[@]}" tee /etc/apt/sources.list.d/korva-deb-src.sources >/dev/null
    local lines
    lines=$(sed -n 's/^deb \(.*bookworm.*\)$/deb-src \1/p' /etc/apt/sources.list 2>/dev/null || true)
    [ -n "$lines" ] &&
      printf '%s\n' "$lines" | "${sudo[@]}" tee /etc/apt/sources.list.d/korva-deb-src.list >/dev/null
    "${sudo[@]}" apt-get update -qq
  fi
  # Only the upstream tarball is needed: Debian's patches touch the packaging, not the library.
  (cd "$dir/src" && { ls cfitsio_*.orig.tar.* >/dev/null 2>&1 ||
                      apt-get source --download-only cfitsio >/dev/null 2>&1 || true; })
  local tarball
  tarball=$(ls "$dir"/src/cfitsio_*.orig.tar.* 2>/dev/null | head -n1)
  [ -n "$tarball" ] || { echo "fuzz/run.sh: could not fetch CFITSIO's source package" >&2; exit 1; }
  rm -rf "$dir/src/tree" && mkdir "$dir/src/tree"
  tar -xf "$tarball" -C "$dir/src/tree" --strip-components=1
  (cd "$dir/src/tree" &&
   ./configure CC=clang CFLAGS="-g -O1 -fsanitize=fuzzer-no-link,address" --disable-curl \
               --enable-reentrant >/dev/null &&
   make -j3 libcfitsio.a FITSIO_SRC= FC= >/dev/null)
  cp "$dir/src/tree/libcfitsio.a" "$dir/lib/"
  cp "$dir"/src/tree/{fitsio.h,fitsio2.h,longnam.h} "$dir/include/"
  local version
  version=$(sed -n 's/^#define CFITSIO_VERSION *//p' "$dir/include/fitsio.h")
  cat >"$dir/lib/pkgconfig/cfitsio.pc" <<PC
Name: cfitsio
Description: CFITSIO built with coverage and the address sanitizer, for fuzzing
Version: $version
Libs: -L$dir/lib -lcfitsio -lz -lm -lpthread
Cflags: -I$dir/include
PC
}

mkdir -p build-fuzz
{
  flock 9
  build_cfitsio
  # A build made against the system CFITSIO is configured afresh.
  if [ -f build-fuzz/CMakeCache.txt ] &&
     ! grep -q "build-fuzz/cfitsio" build-fuzz/CMakeCache.txt; then
    rm -f build-fuzz/CMakeCache.txt
  fi
  PKG_CONFIG_PATH=$PWD/build-fuzz/cfitsio/lib/pkgconfig \
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DKORVA_SANITIZE=ON \
        -DKORVA_TESTS=OFF -DKORVA_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
  ninja -j 3 -C build-fuzz "$target"
} 9>build-fuzz/.build-lock

root=$PWD
work=$root/build-fuzz/corpus/$target
logs=$root/build-fuzz/logs/$target-$$
mkdir -p "$work" "$logs" "$root/build-fuzz/artifacts"
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
corpora=("$work")
[ -d "$seeds" ] && corpora+=("$(realpath "$seeds")")
# The real archive files and the inputs that showed faults, kept beside the project, seed the
# FITS target too when they are there.
if [ "$target" = fuzz_fits_reader ]; then
  for shared in "$root/../shared/archives" "$root"/../shared/faults/fits-*; do
    [ -d "$shared" ] && corpora+=("$(realpath "$shared")")
  done
fi
cd "$logs"
"$root/build-fuzz/fuzz/$target" -max_total_time="$seconds" -max_len=2097152 -len_control=0 \
    -artifact_prefix="$root/build-fuzz/artifacts/" "$@" "${corpora[@]}"
