#!/usr/bin/env bash
# Fails when an engine folder includes the platform layer or a command's folder, or when a
# library of an engine folder or of korva-classify's links the platform library, directly or
# through another: so that the engines stay usable by every front end (window, commands, Python)
# without the others, and korva-classify is free of the window by its link line.
#
# Engine folders: typing classify processing lines workspace fits.
# Forbidden to them: platform/ (the window layer), runs/ (the commands' run machinery), batch/
# (korva-classify), typecmd/ (korva-type), app/ (the window's commands), python/ (the binding).
# Their libraries and those of runs/ and batch/ must not reach korva_platform.
#
# Exceptions: an exact include or library each, with its reason. A listed one that is gone fails
# too, so the lists stay true.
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
engines=(typing classify processing lines workspace fits)
forbidden='platform|runs|batch|typecmd|app|python'
found=$(grep -rHo -E "^\s*#\s*include\s*\"($forbidden)/[^\"]*\"" \
          --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' \
          "${engines[@]}" 2>/dev/null |
        sed -E 's/^([^:]*):\s*#\s*include\s*"([^"]*)"/\1 \2/' | sort -u)

status=0
# comm's columns ($1, -23 or -13) of the sorted lines of $2 (blank ones left out) against those of
# the list $3: what occurs but is not listed, or what is listed but no longer occurs.
unlisted() { comm "$1" <(printf '%s\n' "$2" | sed '/^$/d') <(printf '%s\n' "$3"); }
# Says the heading $1 and the lines $2, and fails the check, when there are lines.
complain() {
  if [ -n "$2" ]; then
    echo "$1"
    echo "$2"
    status=1
  fi
}
complain "An engine folder includes the platform layer or a command's folder (file, header):" \
  "$(unlisted -23 "$found" "$allowed")"
complain "Listed exceptions that no longer occur (take them off the list):" \
  "$(unlisted -13 "$found" "$allowed")"

link_exceptions=$(cat <<'LIST'
korva_workspace     the window's workspace: the slot commands, the settings, a spectrum's read reported in a box
korva_auto_command  the "Auto" button's command, with its message boxes
korva_processing    the normalise, rectify, accept, smooth and difference commands on the plot
korva_lines         the catalogue's read reports, the line class dialog and the catalogue layer of the plot
LIST
)
allowed_links=$(printf '%s\n' "$link_exceptions" | awk '{print $1}' | sort -u)

# Every library a CMakeLists.txt of the tree makes or links, as "folder library dependency..."
# lines: korva_module(name deps...), korva_library(name SOURCES ... LINKS deps...),
# target_link_libraries(name [PUBLIC|PRIVATE|INTERFACE] deps...) and add_library(name ...).
link_lines=$(find . -name CMakeLists.txt -not -path './build*' -not -path './tests/*' 2>/dev/null |
             sort |
             while read -r list; do
               folder=${list#./}; folder=${folder%/CMakeLists.txt}
               sed 's/#.*//' "$list" | tr '\n' ' ' |
                 grep -oE '(korva_module|korva_library|target_link_libraries|add_library)\([^)]*\)' |
                 sed -E 's/^([a-z_]+)\(/\1 /; s/\)$//' |
                 awk -v folder="$folder" '{
                   kind = $1; name = $2; deps = ""; take = (kind != "korva_library")
                   if (name !~ /^[A-Za-z]/) next
                   for (i = 3; i <= NF; i++) {
                     if ($i == "LINKS") { take = 1; continue }
                     if ($i == "SOURCES" || $i ~ /^(PUBLIC|PRIVATE|INTERFACE|STATIC|OBJECT)$/) continue
                     if (take && kind != "add_library" && $i ~ /^korva_[A-Za-z0-9_]*$/) deps = deps " " $i
                   }
                   defines = (kind != "target_link_libraries") ? folder : "-"
                   print defines, name deps
                 }'
             done)

# Each library of the checked folders that reaches korva_platform, with the way it does.
checked='typing|classify|processing|lines|workspace|fits|runs|batch'
leaks=$(printf '%s\n' "$link_lines" | awk -v checked="^($checked)$" '
  { if ($1 != "-") home[$2] = $1
    for (i = 3; i <= NF; i++) { deps[$2] = deps[$2] " " $i } }
  function way(lib, seen,   n, list, i, found) {
    if (lib == "korva_platform") return lib
    if (lib in seen) return ""
    seen[lib] = 1
    n = split(deps[lib], list, " ")
    for (i = 1; i <= n; i++) { found = way(list[i], seen); if (found != "") return lib " -> " found }
    return ""
  }
  END {
    for (lib in home) {
      if (home[lib] !~ checked) continue
      split("", seen); path = way(lib, seen)
      if (path != "") print lib, home[lib] "/CMakeLists.txt", path
    }
  }' | sort)
linking=$(printf '%s\n' "$leaks" | sed '/^$/d' | awk '{print $1}')
link_hits=$(unlisted -23 "$linking" "$allowed_links")
if [ -n "$link_hits" ]; then
  echo "A library of an engine folder or of korva-classify links the platform library (library, where, how):"
  printf '%s\n' "$leaks" | grep -E "^($(printf '%s\n' "$link_hits" | paste -sd'|')) "
  status=1
fi
complain "Listed libraries that no longer link the platform library (take them off the list):" \
  "$(unlisted -13 "$linking" "$allowed_links")"
if [ "$status" -eq 0 ]; then
  echo "The engine folders include neither the platform layer nor a command's folder, and only"
  echo "the listed window commands' libraries link the platform library."
fi
exit "$status"
