#!/usr/bin/env bash
# Runs korva --help, --version and an unknown argument with no display at all (no DISPLAY, no
# WAYLAND_DISPLAY, no QT_QPA_PLATFORM): each must answer and end at once without a window.
# Usage: tools/check-command-line.sh path/to/korva
set -u
korva=${1:?usage: tools/check-command-line.sh path/to/korva}
fail=0

# Runs korva with the given arguments and no display; sets status, out and err.
run() {
  local files
  files=$(mktemp -d) || exit 2
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$korva" "$@" \
    >"$files/out" 2>"$files/err"
  status=$?
  out=$(cat "$files/out")
  err=$(cat "$files/err")
  rm -rf "$files"
}

expect() {  # description, condition result
  if [ "$2" -ne 0 ]; then
    echo "FAIL: $1"
    echo "  status $status, stdout: $out"
    echo "  stderr: $err"
    fail=1
  fi
}

run --help
[ "$status" -eq 0 ] && [[ "$out" == "Usage: korva [--help | --version | [--] FILE...]"* ]] && [ -z "$err" ]
expect "--help prints the usage on standard output and exits with 0" $?

run --version
[ "$status" -eq 0 ] && [[ "$out" == "KORVA Version "* ]] && [ -z "$err" ]
expect "--version prints the version and exits with 0" $?

run --no-such-option
[ "$status" -eq 2 ] && [ -z "$out" ] && [[ "$err" == *"Usage: korva"* ]]
expect "an unknown argument prints the usage on standard error and exits with 2" $?

[ "$fail" -eq 0 ] && echo "korva answers --help and --version without a display."
exit "$fail"
