#!/usr/bin/env bash
# Fails when an engine folder includes the platform layer or a command's folder, so that the
# engines stay usable by every front end (window, commands, Python) without the others.
#
# Engine folders: typing classify processing lines workspace.
# Forbidden to them: platform/ (the window layer), runs/ (the commands' run machinery), batch/
# (korva-classify), typecmd/ (korva-type), app/ (the window's commands), python/ (the binding).
#
# Exceptions: an exact include each, with its reason. A listed one that is gone fails too, so the
# list stays true.
set -u
export LC_ALL=C
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2

exceptions=$(cat <<'LIST'
typing/reference_library.cpp  runs/worker_pool.h  learns the library's weights on every core with the pool both commands use
classify/auto_command.h       platform/winapi.h   the "Auto" button's command, with its message boxes
processing/normalization.h    platform/winapi.h   the normalise command and its pick on the plot
processing/rectification.h    platform/winapi.h   the rectify command and its editing on the plot
lines/line_catalogue.h        platform/winapi.h   the catalogue's read reports to a message box
lines/class_chooser.h         platform/winapi.h   the line class dialog and the overlay toggle
lines/line_overlay.h          platform/winapi.h   draws the catalogue layer of the plot
workspace/spectrum_file.h     platform/winapi.h   reading and saving a spectrum report to a box
workspace/slot_commands.h     platform/winapi.h   the per-slot buttons and the file dialog
workspace/shell.h             platform/winapi.h   the window handles the commands share
workspace/settings_file.h     platform/winapi.h   the settings' read and write report to the window
LIST
)
allowed=$(printf '%s\n' "$exceptions" | awk '{print $1, $2}' | sort -u)

# Every include of a forbidden folder, as "file header".
engines=(typing classify processing lines workspace)
forbidden='platform|runs|batch|typecmd|app|python'
found=$(grep -rHo -E "^\s*#\s*include\s*\"($forbidden)/[^\"]*\"" \
          --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' \
          "${engines[@]}" 2>/dev/null |
        sed -E 's/^([^:]*):\s*#\s*include\s*"([^"]*)"/\1 \2/' | sort -u)

status=0
hits=$(comm -23 <(printf '%s\n' "$found" | sed '/^$/d') <(printf '%s\n' "$allowed"))
if [ -n "$hits" ]; then
  echo "An engine folder includes the platform layer or a command's folder (file, header):"
  echo "$hits"
  status=1
fi
gone=$(comm -13 <(printf '%s\n' "$found" | sed '/^$/d') <(printf '%s\n' "$allowed"))
if [ -n "$gone" ]; then
  echo "Listed exceptions that no longer occur (take them off the list):"
  echo "$gone"
  status=1
fi
if [ "$status" -eq 0 ]; then
  echo "The engine folders include neither the platform layer nor a command's folder."
fi
exit "$status"
