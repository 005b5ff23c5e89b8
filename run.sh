#!/usr/bin/env bash
# Installs what is missing, builds, and starts KORVA in a fresh copy of the demo workspace.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default

demo=build/demo
rm -rf "$demo"
mkdir -p "$demo"
cp -R data/demo/. "$demo/"
cd "$demo"
exec ../app/korva "$@"
