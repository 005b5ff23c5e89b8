#!/usr/bin/env bash
# Installs what is missing, builds and runs every test, headless (Qt's offscreen platform).
# Usage: ./test.sh [--sanitize]   (--sanitize: address and undefined-behaviour sanitizers)
set -euo pipefail
cd "$(dirname "$0")"

preset=default
for arg in "$@"; do
  case "$arg" in
    --sanitize) preset=sanitize ;;
    *) echo "usage: ./test.sh [--sanitize]" >&2; exit 2 ;;
  esac
done

scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
export QT_QPA_PLATFORM=offscreen
ctest --preset "$preset"
# The sanitizer build has no Python module; the default one is tried as pip installs it too.
if [ "$preset" = default ]; then
  tests/python/run_in_venv.sh build
fi
