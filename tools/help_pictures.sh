#!/usr/bin/env bash
# Photographs the program for its help pages and the README with
# tools/screenshot.sh: each picture at scale 1 (NAME.png) and at scale 2
# (NAME@2x.png, which the help window shows on dense screens). The pictures
# are made only here, never edited by hand.
#
#   tools/help_pictures.sh [--check] [PRESET]     (default release; build it first)
#
# --check photographs every picture anew and compares it with the one in the
# tree, pixel by pixel, without writing there: it fails when a window of the
# program and its picture have parted. A picture's moving parts (a progress,
# WxH+X+Y at scale 1, separated by commas) are left out of the comparison.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
check=0
if [[ "${1:-}" == --check ]]; then
  check=1
  shift
fi
preset="${1:-release}"
help="$root/resources/help"
docs="$root/docs/screenshots"

# The export's time done and its bar.
exportMoving="66x14+35+19,180x24+10+44"
# folder  name  dialog  crop  demo  [moving parts]
pictures=(
  "$help graph_y GRAPH_Y 1 0"
  "$help graph_y_symetrical GRAPH_Y_SYMETRICAL 1 0"
  "$help graph_sinz GRAPH_SINZ 1 0"
  "$help graph_sinz_x_y GRAPH_SINZ_X_Y 1 0"
  "$help graph_y_plus_sinz_x_y GRAPH_Y_PLUS_SINZ_X_Y 1 0"
  "$help graph_y_plus_sinz_then_x_y GRAPH_Y_PLUS_SINZ_THEN_X_Y 1 0"
  "$help loop_editor LOOP_EDITOR 1 0"
  "$help notes_filter FEN_FILTRE 1 0"
  "$help loops_memory FEN_GESTION 1 0"
  "$help composition FEN_COMPO 625x480+0+0 1"
  "$help controller_test FEN_TEST 1 0"
  "$help midi_out FEN_CONFIG 1 0"
  "$help edit_menu UNDO_MENU root:624x318+0+0 1"
  "$help save_changes SAVE_CHANGES 1 1"
  "$help export_progress EXPORT_PROGRESS 1 1 $exportMoving"
  "$docs main_window FEN_COMPO 625x480+0+0 1"
  "$docs loop_editor LOOP_EDITOR 1 0"
  "$docs graph GRAPH_Y_PLUS_SINZ_X_Y 1 0"
  "$docs export_progress EXPORT_PROGRESS 1 1 $exportMoving"
)

mkdir -p "$help" "$docs"
fresh="$(mktemp -d)"
trap 'rm -rf "$fresh"' EXIT
log="$fresh/screenshot.log"
parted=0
for entry in "${pictures[@]}"; do
  read -r folder name dialog crop demo moving <<< "$entry"
  kept="$folder"
  [[ $check == 1 ]] && folder="$fresh"
  for scale in 1 2; do
    suffix=""
    [[ $scale == 2 ]] && suffix="@2x"
    SCALE=$scale CROP=$crop DEMO=$demo bash "$root/tools/screenshot.sh" "$folder/$name$suffix.png" "$dialog" "$preset" \
      >/dev/null 2>"$log" || { tail -n 40 "$log" >&2; echo "could not photograph $dialog at scale $scale" >&2; exit 1; }
  done
  # A dense picture must take exactly the room of the plain one.
  plain=$(identify -format "%wx%h" "$folder/$name.png")
  dense=$(identify -format "%wx%h" "$folder/$name@2x.png")
  [[ "${plain%x*}" -eq $((${dense%x*} / 2)) && "${plain#*x}" -eq $((${dense#*x} / 2)) ]] ||
    { echo "$name: $dense at scale 2 is not twice $plain" >&2; exit 1; }
  # No date or program name in the file, so that an unchanged picture stays the same file.
  mogrify -strip "$folder/$name.png" "$folder/$name@2x.png"
  if [[ $check == 1 ]]; then
    for suffix in "" "@2x"; do
      before="$kept/$name$suffix.png"
      now="$folder/$name$suffix.png"
      if [[ -n "$moving" ]]; then
        factor=1
        [[ -n "$suffix" ]] && factor=2
        draw=""
        for part in ${moving//,/ }; do
          [[ "$part" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || { echo "$name: no part $part" >&2; exit 1; }
          r=("${BASH_REMATCH[@]}")
          draw+="rectangle $((r[3] * factor)),$((r[4] * factor)) $(((r[3] + r[1]) * factor - 1)),$(((r[4] + r[2]) * factor - 1)) "
        done
        convert "$before" -fill magenta -draw "$draw" "$fresh/before.png"
        convert "$now" -fill magenta -draw "$draw" "$fresh/now.png"
        before="$fresh/before.png"
        now="$fresh/now.png"
      fi
      if ! compare -metric AE "$before" "$now" null: 2>/dev/null; then
        echo "$kept/$name$suffix.png is not what $dialog shows now (tools/help_pictures.sh retakes it)" >&2
        parted=1
      fi
    done
    continue
  fi
  echo "$folder/$name.png $plain"
done
exit $parted
