#!/usr/bin/env bash
# The Python tests against korva as an astronomer installs it: a venv of Debian's interpreter
# (with its numpy, astropy and specutils), a wheel made by pip from the source tree without a
# package index, installed by pip. The build tree under build/python-package/ is kept, so a
# second run builds only what changed.
# Usage: tests/python/run_in_venv.sh [BUILD_DIR]   (BUILD_DIR: where the built korva-classify and
#        korva-type are, for the tests that compare with them; default build)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=$(cd "$source_dir" && realpath -m "${1:-build}")

if ! /usr/bin/python3 -c 'import ensurepip, venv' 2>/dev/null; then
  echo "python tests in a venv: skipped, Debian's python3 has no venv (apt install python3-venv)"
  exit 0
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korva-venv-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
/usr/bin/python3 -m venv --system-site-packages "$scratch/env"
python="$scratch/env/bin/python"
"$python" -m pip wheel --quiet --no-build-isolation --no-deps --no-index -w "$scratch/wheels" \
  "$source_dir" >"$scratch/build.log" 2>&1 || { cat "$scratch/build.log" >&2; exit 1; }
"$python" -m pip install --quiet --no-build-isolation --no-deps --no-index "$scratch"/wheels/korva-*.whl

cd "$scratch"
echo "python tests in a venv with the pip-installed korva:"
KORVA_SOURCE_DIR="$source_dir" KORVA_CLASSIFY_BINARY="$build_dir/batch/korva-classify" \
  KORVA_TYPE_BINARY="$build_dir/typecmd/korva-type" PYTHONDONTWRITEBYTECODE=1 \
  "$python" -m pytest -q -p no:cacheprovider --basetemp="$scratch/tmp" "$source_dir/tests/python"
