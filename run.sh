#!/usr/bin/env bash
# Installs what is missing, builds, and starts KORVA in the demo workspace build/demo/.
# Usage: ./run.sh [--fresh-demo]
#   The workspace is made from data/demo/ on the first run; later runs only add shipped files that
#   are missing, so what was saved there and the settings of the last run stay.
#   --fresh-demo puts the workspace back as shipped; the one it replaces is kept as
#   build/demo.previous, and an older one there moves to build/demo.previous.<n>.
set -euo pipefail
cd "$(dirname "$0")"

fresh=0
args=()
for arg in "$@"; do
  case "$arg" in
    --fresh-demo) fresh=1 ;;
    *) args+=("$arg") ;;
  esac
done

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default

demo=build/demo
if [ "$fresh" = 1 ] && [ -e "$demo" ]; then
  # Nothing is deleted: an older workspace set aside before moves to the first free number.
  if [ -e "$demo.previous" ] || [ -L "$demo.previous" ]; then
    n=1
    while [ -e "$demo.previous.$n" ] || [ -L "$demo.previous.$n" ]; do n=$((n + 1)); done
    mv "$demo.previous" "$demo.previous.$n"
    echo "The workspace set aside before is now $demo.previous.$n."
  fi
  mv "$demo" "$demo.previous"
  echo "The demo workspace is back as shipped; the one it replaced is $demo.previous."
fi
mkdir -p "$demo"
# Every shipped file that is missing, in its subfolder; nothing already there is touched.
(cd data/demo && find . -type f -print0) | while IFS= read -r -d '' file; do
  if [ ! -e "$demo/$file" ] && [ ! -L "$demo/$file" ]; then
    mkdir -p "$(dirname "$demo/$file")"
    cp -p "data/demo/$file" "$demo/$file"
  fi
done
cd "$demo"
exec ../app/korva ${args[@]+"${args[@]}"}
