#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there: the programs (korva,
# korva-classify and korva-type, each answering from the prefix with no display; korva-type typing
# a demo spectrum with the installed reference library), the desktop entry (which must pass
# desktop-file-validate, start the installed program by its full path, open files and name the
# FITS and text types), the icon, the guide with the batch guide, the demo workspace, and what
# korva-classify says outside a workspace. The prefix is removed afterwards.
# Usage: tools/check-install.sh source-dir build-dir
set -u
source_dir=${1:?usage: tools/check-install.sh source-dir build-dir}
build_dir=${2:?usage: tools/check-install.sh source-dir build-dir}
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail=0

if ! cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi

need() {  # test flag, path under the prefix
  if ! test "$1" "$prefix/$2"; then
    echo "FAIL: missing $2"
    fail=1
  fi
}

need -x bin/korva
need -x bin/korva-classify
need -x bin/korva-type
need -x bin/korva-make-reference
need -f share/korva/reference/miles.korvaref
need -f share/applications/korva.desktop
need -f share/icons/hicolor/scalable/apps/korva.svg
need -f share/korva/docs/guide.md
need -f share/korva/docs/batch.md
need -x share/korva/scripts/slurm-classify.sh
need -x share/korva/scripts/slurm-type.sh
for image in "$source_dir"/docs/images/*.png; do
  [ -e "$image" ] && need -f "share/korva/docs/images/$(basename "$image")"
done
for file in "$source_dir"/data/demo/*; do
  [ -e "$file" ] && need -e "share/korva/demo/$(basename "$file")"
done

if ! desktop-file-validate "$prefix/share/applications/korva.desktop"; then
  echo "FAIL: desktop-file-validate"
  fail=1
fi
entry=$prefix/share/applications/korva.desktop
# Exec= names the installed program by its full path (a desktop's PATH need not hold the prefix),
# quoted where the prefix holds a blank.
grep -qxF "Exec=$prefix/bin/korva %F" "$entry" ||
  { echo "FAIL: the entry does not pass files to $prefix/bin/korva"; fail=1; }
spaced="$work/with blank"
if ! cmake --install "$build_dir" --prefix "$spaced" >"$work/install-spaced.log" 2>&1 ||
    ! grep -qxF "Exec=\"$spaced/bin/korva\" %F" "$spaced/share/applications/korva.desktop" ||
    ! desktop-file-validate "$spaced/share/applications/korva.desktop"; then
  cat "$work/install-spaced.log"
  echo "FAIL: the entry of a prefix with a blank does not quote the program's path"
  fail=1
fi
for type in image/fits text/plain; do
  grep -q "^MimeType=.*$type;" "$entry" || { echo "FAIL: the entry does not open $type"; fail=1; }
done
icon=$(sed -n 's/^Icon=//p' "$prefix/share/applications/korva.desktop")
[ "$icon" = korva ] || { echo "FAIL: the entry names the icon '$icon'"; fail=1; }
# Both programs answer from the prefix with no display at all.
no_display() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$@"; }
if ! no_display "$prefix/bin/korva" --version >/dev/null; then
  echo "FAIL: the installed korva does not answer --version"
  fail=1
fi
if ! no_display "$prefix/bin/korva" --help | grep -qxF "  $(realpath "$prefix")/share/korva"; then
  echo "FAIL: the installed korva --help does not name the prefix's share/korva"
  fail=1
fi
if ! no_display "$prefix/bin/korva-classify" --help >"$work/classify-help.txt" ||
    ! grep -q '^usage: korva-classify' "$work/classify-help.txt"; then
  echo "FAIL: the installed korva-classify does not answer --help"
  fail=1
fi

# Outside a workspace, korva-classify says where it looked for the list and where the installed
# demo holds lists.
mkdir "$work/elsewhere" && cp "$prefix/share/korva/demo/hd_f8v.rec" "$work/elsewhere/star.txt"
(cd "$work/elsewhere" && no_display "$prefix/bin/korva-classify" star.txt) 2>"$work/no-list.txt"
if ! grep -qF "(looked for in $(realpath "$work/elsewhere"))" "$work/no-list.txt" ||
    ! grep -qF "holds both lists, in $(realpath "$prefix")/share/korva/demo" "$work/no-list.txt"; then
  cat "$work/no-list.txt"
  echo "FAIL: korva-classify outside a workspace does not name the folder and the installed demo"
  fail=1
fi

# The installed korva-type finds the installed library by itself.
if ! no_display "$prefix/bin/korva-type" "$prefix/share/korva/demo/hd_g8iii.rec" >"$work/type.tsv" ||
    [ "$(cut -f2 "$work/type.tsv" | sed -n 2p)" = "" ]; then
  echo "FAIL: the installed korva-type does not type a demo spectrum with its library"
  fail=1
fi

[ "$fail" -eq 0 ] && echo "The install holds the programs, the desktop entry, icon, guides and demo."
exit "$fail"
