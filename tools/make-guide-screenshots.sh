#!/usr/bin/env bash
# Drives the real KORVA window under Xvfb through the worked session of docs/guide.md and takes
# one screenshot per step, so the guide's pictures always show the program as it is.
#
# Usage: tools/make-guide-screenshots.sh [--quick] [path/to/korva]
#   (no option)  writes docs/images/*.png; run it after any change that shows in the window
#   --quick      runs every step the same way but writes into a temporary folder, removed at the
#                end; the test suite runs this form (it compares no pixels)
# The program defaults to build/app/korva. It runs in a fresh copy of data/demo/, with its own
# home and configuration folders, so nothing outside the temporary folder is written.
#
# The window is placed at the top left of a screen without a window manager, so every control
# is found at its place in the control panel: a button's centre is (x + width / 2, y + 10). A
# step whose feature does not answer (no dialog comes up, say) still takes its picture and the
# run goes on; only a program that does not start, or dies, or a tool that fails, fails the run.
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
quick=0
korva=""
for arg in "$@"; do
  case "$arg" in
    --quick) quick=1 ;;
    -*) echo "usage: tools/make-guide-screenshots.sh [--quick] [path/to/korva]" >&2; exit 2 ;;
    *) korva=$arg ;;
  esac
done
[ -n "$korva" ] || korva=$root/build/app/korva
korva=$(realpath "$korva" 2>/dev/null || echo "$korva")
if [ ! -x "$korva" ]; then
  echo "no program at $korva: build it first (cmake --build --preset default)" >&2
  exit 1
fi
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh" >&2; exit 1; }
done

work=$(mktemp -d) || exit 1
xvfb_pid=""
korva_pid=""
cleanup() {
  [ -n "$korva_pid" ] && kill "$korva_pid" 2>/dev/null && wait "$korva_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

if [ "$quick" -eq 1 ]; then
  images=$work/images
  pause=0.4
else
  images=$root/docs/images
  pause=0.8
fi
mkdir -p "$images" "$work/workspace" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
cp -R "$root/data/demo/." "$work/workspace/"

# A fresh home, so file dialogs and Qt keep their settings in the temporary folder.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/runtime
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

# The X server picks a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=:$(head -n 1 "$work/display")

fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/korva.log" ] && sed 's/^/  korva: /' "$work/korva.log" >&2
  exit 1
}

x() { timeout 10 xdotool "$@"; }

alive() { kill -0 "$korva_pid" 2>/dev/null || fail "korva ended during: $step"; }

# The program's other top-level windows that are showing: its dialogs and message boxes.
dialogs() {
  x search --all --onlyvisible --maxdepth 1 --pid "$korva_pid" --name '' 2>/dev/null |
    grep -vx "$main_window" || true
}

# Waits up to the given seconds for a dialog; prints its window id when one shows.
await_dialog() {
  local tries=$(($1 * 10)) found
  for _ in $(seq "$tries"); do
    found=$(dialogs | head -n 1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.1
  done
  return 1
}

# Waits until no dialog shows, up to five seconds.
await_no_dialog() {
  for _ in $(seq 50); do
    [ -z "$(dialogs)" ] && return 0
    sleep 0.1
  done
  return 1
}

settle() { sleep "$pause"; alive; }

click() {  # x y [button]
  x mousemove "$1" "$2" click "${3:-1}" || fail "xdotool could not click at $1,$2"
  settle
}

# The centre of a panel button, from its place and width in the control panel.
press() {  # x y width
  click $(($1 + $3 / 2)) $(($2 + 10))
}

# The main window (and whatever dialog stands over it), or the area given.
shot() {  # name [WxH+X+Y]
  timeout 10 import -window root -crop "${2:-800x600+0+0}" +repage "$images/$1.png" ||
    fail "could not take the screenshot $1"
  [ -s "$images/$1.png" ] || fail "empty screenshot $1"
  echo "  $1.png"
}

# Closes every dialog with Escape: a message box or a save dialog ends without side effects. The
# key goes in as typed on the keyboard, to the focused dialog: a key event sent straight to a
# window that then closes leaves Qt without the dialogs it opens later.
dismiss_dialogs() {
  local window
  for _ in 1 2 3 4 5; do
    window=$(dialogs | head -n 1)
    [ -z "$window" ] && return 0
    x windowfocus --sync "$window" 2>/dev/null
    x key Escape 2>/dev/null
    settle
  done
  await_no_dialog || fail "a dialog would not close during: $step"
}

# Answers the file dialog that the last click opened with a file name, or closes whatever came
# up instead.
answer_file_dialog() {  # file name
  local window
  window=$(await_dialog 5) || { echo "  (no file dialog came up)"; return 0; }
  x windowfocus --sync "$window" 2>/dev/null
  x type --delay 15 "$1" && x key Return || fail "could not type into the file dialog"
  settle
  await_no_dialog || dismiss_dialogs
}

# Pictures the dialog on top and prints its left, top, width and height.
dialog_shot() {  # name window
  local geometry left top width height
  geometry=$(x getwindowgeometry --shell "$2")
  left=$(sed -n 's/^X=//p' <<<"$geometry")
  top=$(sed -n 's/^Y=//p' <<<"$geometry")
  width=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
  height=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
  shot "$1" "${width}x${height}+${left}+${top}" >&2
  echo "$left $top $width $height"
}

begin() {
  step=$1
  echo "step: $step"
  alive
}

# The program star of the worked session: the demo's normalised F8 dwarf, whose sloping
# continuum shows what rectification does and whose lines match the catalogue's classes.
program_star=hd_f8v.nor
[ -f "$work/workspace/$program_star" ] || fail "the demo workspace holds no $program_star"

step="start"
(cd "$work/workspace" && exec "$korva") >"$work/korva.log" 2>&1 &
korva_pid=$!
main_window=""
for _ in $(seq 150); do
  main_window=$(x search --all --onlyvisible --maxdepth 1 --pid "$korva_pid" --name '^KORVA Version' \
                2>/dev/null | head -n 1)
  [ -n "$main_window" ] && break
  alive
  sleep 0.1
done
[ -n "$main_window" ] || fail "the main window did not show"
settle
# A first start can bring up a message box (a file missing from the workspace): picture it and
# close it, the guide explains it.
if [ -n "$(dialogs)" ]; then
  shot start-message
  dismiss_dialogs
fi

# The plot's data area on the screen: the plot window stands at (150, 60), 650 by 540, and its
# data area spans 5 % to 95 % across and 12.5 % to 87.5 % down.
plot_left=182
plot_right=767
plot_top=127
plot_bottom=532

# The x of a wavelength in the view fitted to the demo star, 3700 to 4800 angstrom.
wavelength_x() {  # angstrom
  echo $((plot_left + ($1 - 3700) * (plot_right - plot_left) / 1100))
}

# The y of File 1's (red) curve, or File 2's (blue) one, in a column of the plot, read off the
# screen, so a click can land on the curve whatever the flux scale.
curve_y() {  # x [blue]
  timeout 10 import -window root "$work/probe.png" || fail "could not read the screen"
  local y colour='$2 > 180 && $3 < 100 && $4 < 100'
  [ "${2:-red}" = blue ] && colour='$4 > 180 && $2 < 100 && $3 < 100'
  y=$(timeout 10 convert "$work/probe.png" -crop "1x$((plot_bottom - plot_top))+$1+$plot_top" \
        +repage -depth 8 txt:- |
      sed -n 's/^0,\([0-9]*\): (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4/p' |
      awk "$colour { print \$1; exit }")
  [ -n "$y" ] || fail "no curve in column $1 during: $step"
  echo $((plot_top + y))
}

begin "open the program star $program_star into File 1"
press 90 80 20  # "o" of slot 0
answer_file_dialog "$program_star"
x mousemove 470 300
settle
shot window

begin "Normalize"
press 200 0 90
pick_x=$(wavelength_x 4520)  # a point of the continuum instead of the highest one
click "$pick_x" "$(curve_y "$pick_x")"
shot normalize
press 370 0 70  # "Accept", then close its save dialog
dismiss_dialogs

begin "Rectify"
press 290 0 80
point_x=$(wavelength_x 4060)  # a continuum point of our own, over a stretch between maxima
click "$point_x" $(($(curve_y "$point_x") - 12))
shot rectify
press 370 0 70
dismiss_dialogs
shot rectified

begin "Smooth"
for _ in 1 2 3; do press 70 520 20; done  # smooth "u": width 5
press 130 80 20                           # "s" of slot 0
shot smooth

begin "Mouse Scale"
press 0 0 100
click "$(wavelength_x 3880)" $((plot_top + 10))
x mousemove "$(wavelength_x 4050)" $((plot_bottom - 60)) || fail "xdotool could not move the pointer"
settle
x mousemove "$(wavelength_x 4120)" $((plot_bottom - 30))
settle
shot mouse-scale
click "$(wavelength_x 4120)" $((plot_bottom - 30))
shot zoomed
press 100 0 100  # "Reset Scale"

begin "ZEPH"
press 170 20 80
if chooser=$(await_dialog 3); then
  read -r left top _ _ < <(dialog_shot class-chooser "$chooser")
  click $((left + 25)) $((top + 60))    # the first class, at 10,30 dialog units
  click $((left + 180)) $((top + 288))  # "OK", at 95,170 dialog units
  await_no_dialog || dismiss_dialogs
else
  echo "  (no class chooser came up)"
  shot class-chooser
fi
x mousemove 470 300
settle
shot lines

begin "line help"
click 470 300 3
shot line-help
dismiss_dialogs
press 170 20 80  # "ZEPH" again: the lines go

begin "Auto"
press 90 140 20  # "o" of slot 1
answer_file_dialog "$program_star"
press 250 20 70  # "Auto"; the demo's korva.ini sets the offset 0.5, so the spectra stand apart
sleep 1          # the run works inside the command; give it time before the picture
settle
if [ -n "$(dialogs)" ]; then
  shot auto-message
  dismiss_dialogs
fi
press 320 20 70  # "Legend"
x mousemove 470 300
settle
shot auto

begin "tooltip"
x mousemove 295 50  # over "Zoom In"
sleep 2
alive
shot tooltip 560x90+100+30
x mousemove 470 300
sleep 1
alive

begin "keys, wheel and undo"
x windowfocus --sync "$main_window" 2>/dev/null
x key Home  # "Reset Scale"
settle
x mousemove "$(wavelength_x 3934)" 300 && x click 4 && x click 4 ||  # the wheel, about Ca II K
  fail "xdotool could not turn the wheel"
settle
shot wheel
x key ctrl+z  # back to the view before the second notch
settle

begin "export"
x windowfocus --sync "$main_window" 2>/dev/null
x key ctrl+e
if window=$(await_dialog 5); then
  x windowfocus --sync "$window" 2>/dev/null
  x type --delay 15 "plot.png" && x key Return || fail "could not type into the file dialog"
  settle
  if size=$(await_dialog 5); then
    dialog_shot export-size "$size" >/dev/null
    x windowfocus --sync "$size" 2>/dev/null
    x key Return
    settle
  fi
  await_no_dialog || dismiss_dialogs
fi
[ -s "$work/workspace/plot.png" ] && echo "  plot.png exported" || echo "  (no picture exported)"

begin "measure a line"
x windowfocus --sync "$main_window" 2>/dev/null
x key e  # then the continuum either side of H gamma, on File 2's (blue) curve
for angstrom in 4322 4358; do
  mark_x=$((plot_left + (angstrom - 3750) * (plot_right - plot_left) / 800))  # Auto's 3750 to 4550
  click "$mark_x" "$(curve_y "$mark_x" blue)"
done
if [ -n "$(await_dialog 3)" ]; then
  shot measure-line
  dismiss_dialogs
else
  echo "  (no measurement came up)"
  shot measure-line
fi
[ -s "$work/workspace/measurements.tsv" ] && echo "  measurements.tsv written" ||
  echo "  (no measurements.tsv)"

# Last, so the pictures before it keep Auto's standards in File 1.
begin "Type"
press 390 20 60  # "Type": File 2 typed against the shipped library
sleep 1
settle
# File 1 holds Auto's standard: the question whether the nearest reference may replace it.
if question=$(await_dialog 5); then
  dialog_shot type-question "$question" >/dev/null
  x windowfocus --sync "$question" 2>/dev/null
  x key Return  # Yes
  settle
fi
if view=$(await_dialog 5); then
  dialog_shot type "$view" >/dev/null
  x windowfocus --sync "$view" 2>/dev/null
  x key Escape  # closes the Type view
  settle
else
  echo "  (no Type view came up)"
  shot type
fi
await_no_dialog || dismiss_dialogs

# A raw archive star: a LAMOST spectrum in its own flux units when the shared archive files stand
# beside the sources, else the demo's FITS file of the same layout.
begin "Type a raw archive star"
archive=lamost-dr7-spec-58397-EG014118N254444M01_sp03-031.fits
if [ -f "$root/../shared/archives/$archive" ]; then
  cp "$root/../shared/archives/$archive" "$work/workspace/"
else
  archive=fits/g2v_image_linear.fits
  echo "  (no shared archive files: the demo's $archive stands in)"
fi
press 90 140 20  # "o" of slot 1
answer_file_dialog "$archive"
x mousemove 470 300
settle
shot archive-raw
press 390 20 60  # "Type"
sleep 1
settle
if question=$(await_dialog 5); then
  x windowfocus --sync "$question" 2>/dev/null
  x key Return  # Yes: the nearest reference into File 1
  settle
fi
if view=$(await_dialog 5); then
  dialog_shot archive-type "$view" >/dev/null
  x windowfocus --sync "$view" 2>/dev/null
  x key F6  # File 2 divided by its continuum, beside the reference in File 1
  settle
  x key Escape
  settle
else
  echo "  (no Type view came up)"
fi
await_no_dialog || dismiss_dialogs
x windowfocus --sync "$main_window" 2>/dev/null
x mousemove 470 300
settle
shot archive-continuum
x key ctrl+e
if window=$(await_dialog 5); then
  x windowfocus --sync "$window" 2>/dev/null
  x type --delay 15 "archive.png" && x key Return || fail "could not type into the file dialog"
  settle
  if size=$(await_dialog 5); then
    x windowfocus --sync "$size" 2>/dev/null
    x key Return
    settle
  fi
  await_no_dialog || dismiss_dialogs
fi
if [ -s "$work/workspace/archive.png" ]; then
  cp "$work/workspace/archive.png" "$images/archive-export.png"
  echo "  archive-export.png (the exported picture)"
else
  echo "  (no picture exported)"
fi

alive
if [ "$quick" -eq 1 ]; then
  echo "Every step of the guide ran; $(ls "$images" | wc -l) screenshots taken (not kept)."
else
  echo "Screenshots written to docs/images/."
fi
