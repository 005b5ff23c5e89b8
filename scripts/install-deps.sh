#!/usr/bin/env bash
# Installs the Debian packages KORVA needs to build, test and run; skips what is present.
# Usage: scripts/install-deps.sh [--bench] [--fuzz] [--screenshot]
# The base list holds what ./test.sh needs, the headless screenshot run included.
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-svg-dev libgl-dev
          libgtest-dev libgmock-dev fonts-liberation fontconfig libcfitsio-dev
          zlib1g-dev desktop-file-utils xvfb xauth imagemagick xdotool parallel
          poppler-utils libxml2-utils python3-dev pybind11-dev python3-numpy python3-pytest
          python3-venv python3-pip python3-setuptools python3-wheel python3-specutils python3-dask
          python3-matplotlib python3-tqdm)
for arg in "$@"; do
  case "$arg" in
    --bench) packages+=(libbenchmark-dev python3-matplotlib libfftw3-dev python3-numpy libopenblas0) ;;
    --fuzz) packages+=(clang libclang-rt-14-dev make dpkg-dev) ;;
    --screenshot) packages+=(xvfb xauth imagemagick xdotool) ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
