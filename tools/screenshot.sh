#!/usr/bin/env bash
# Takes a picture of the desktop program as a user sees it: starts the built
# program on a private X server (Xvfb) with openbox in its stock
# configuration, in a scratch directory, opens one dialog the way a user
# would (the MENU button and the keyboard), and writes a PNG of the screen.
#
#   tools/screenshot.sh OUT.png [DIALOG] [PRESET]
#
# DIALOG: a name from the table below (default: none, the main window
# alone). PRESET: the build to use (default release), or the path of a build
# directory. PROPS=FILE writes the
# window's hints for the window manager into FILE. SCALE=2 takes the
# picture at twice the scale (QT_SCALE_FACTOR). DEMO=1 starts on the demo
# composition; otherwise the configuration names none. CROP=1 keeps only the
# window in front, without the window manager's frame; CROP=WxH+X+Y keeps
# that part of it (pixels at scale 1); CROP=root:WxH+X+Y that part of the
# screen, for a menu, which is a window of its own.
set -euo pipefail

# How to open each dialog, as steps run once the main window shows (the
# steps of tools/x_session.sh, and one more):
#   preview ARGS    no window of the program opens it yet: the test-only
#                   prompt_preview program shows it (see its usage)
# Add a dialog by adding its line.
source "$(dirname "$0")/x_session.sh"
declare -A dialogs=(
  [FEN_PRINC]=""  # the toolbar and the composition window: the main window
  [FEN_COMPO]=""
  [MENU]="menu"
  [QUIT]="menu 1"
  [FEN_TEST]="menu 4"
  [FEN_CONFIG]="menu 6"
  [FEN_NOMBRE]="menu 7"
  [FEN_NOMBRE_ON_TRACK]="menu 7; key Return"
  [FEN_NOMBRE_RANGE]="menu 7; type 99; key Return"
  [QUES_TIME]="menu 7; key Return; key Return"
  [FEN_GESTION]="click main 139 27"
  [FEN_BOUCLE]="click main 139 27; click 270 54"
  [KEEP_LOOP]="click main 139 27; click 270 54; key Return"
  [FEN_NOM]="click main 139 27; click 270 54; key Return; key Return"
  [FEN_FILTRE]="click main 139 27; click 270 54; click 376 284"
  [FEN_FILTRE_BLOCKED]="click main 139 27; click 270 54; click 376 284; tap 80 159; tap 143 159; tap 237 159; tap 300 159; tap 363 159"  # octave 3 without its sharps
  [FEN_GRAPH]="click main 139 27; click 270 54; tap 190 153; click 328 368"
  [FEN_NOM_CONTROLLER]="preview name 'Name ? (no name = delete)' 19"
  [HELP]="click main 587 27"
  # The sound export of the demo made nine hours long (the total duration's
  # hours), held still a moment after its progress dialog shows.
  [EXPORT_PROGRESS]="click main 460 439; press Left Left; type 9; key Return; menu 9; key Return; pause 1; hold"
  # An unsaved change, then the command menu, or its Quit.
  [UNDO_MENU]="$editDynamic; menu"
  [SAVE_CHANGES]="$editDynamic; menu 1"
  [HELP_FORMULAS]="click main 587 27; pause 0.5; press Tab Tab Tab Return; press Next"  # pictures in a page
)
# The loop editor of a new loop with a formula, and the graph of formulas.
newLoop="click main 139 27; click 270 54"
once="tap 62 285"  # "symetrical" off: the loop starts over instead of turning back
graph="click 328 368"
dialogs+=(
  [LOOP_EDITOR]="$newLoop; formula sinZ x Y; field 170 184 100"
  [LOOP_EDITOR_LONG_FORMULA]="$newLoop; formula sinY + sinY + sinY + sinY + sinY + sinY + sinY + sinY + sinY + sinY +"  # as long as a formula gets
  [GRAPH_Y]="$newLoop; formula Y; $once; $graph"
  [GRAPH_Y_SYMETRICAL]="$newLoop; formula Y; $graph"
  [GRAPH_SINZ]="$newLoop; formula sinZ; $once; $graph"
  [GRAPH_SINZ_X_Y]="$newLoop; formula sinZ x Y; field 170 184 100; $once; $graph"
  [GRAPH_Y_PLUS_SINZ_X_Y]="$newLoop; formula Y + '(' sinZ x Y ')'; field 246 216 31.4; field 327 198 200; $once; $graph"
  [GRAPH_Y_PLUS_SINZ_THEN_X_Y]="$newLoop; formula Y + sinZ x Y; field 246 216 31.4; field 327 198 200; $once; $graph"
)

root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:?usage: screenshot.sh OUT.png [DIALOG] [PRESET]}")"
dialog="${2:-}"
preset="${3:-release}"
scale="${SCALE:-1}"
build="$root/build/$preset"
[[ "$preset" == */* ]] && build="$preset"  # a build directory of its own
bin="$build/bin/quivelda"
steps=""
if [[ -n "$dialog" ]]; then
  [[ -v "dialogs[$dialog]" ]] || { echo "unknown dialog $dialog; known: ${!dialogs[*]}" >&2; exit 1; }
  steps="${dialogs[$dialog]}"
fi
[[ "$steps" == preview* ]] && bin="$build/bin/prompt_preview"
[[ -x "$bin" ]] || { echo "no program at $bin; build the $preset preset first" >&2; exit 1; }

session_begin
write_configuration "${DEMO:-0}" "$dialog"
start_display

# One picture of what CROP asks for, into $1.
grab() {
  local crop="${CROP:-0}"
  if [[ "$crop" == 1 ]]; then
    import -window "$(xdotool getactivewindow)" "$1"
  elif [[ "$crop" =~ ^root:([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]; then
    local s=("${BASH_REMATCH[@]}")
    import -window root \
      -crop "$((s[1] * scale))x$((s[2] * scale))+$((s[3] * scale))+$((s[4] * scale))" +repage "$1"
  elif [[ "$crop" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]; then
    local r=("${BASH_REMATCH[@]}")
    import -window "$(xdotool getactivewindow)" \
      -crop "$((r[1] * scale))x$((r[2] * scale))+$((r[3] * scale))+$((r[4] * scale))" +repage "$1"
  else
    import -window root "$1"
  fi
}

shoot() {
  sleep 0.5  # the last window paints
  # PROPS=FILE: what the window in front tells the window manager, and what
  # the window manager allows it.
  [[ -n "${PROPS:-}" ]] && xprop -id "$(xdotool getactivewindow)" WM_NORMAL_HINTS WM_TRANSIENT_FOR \
    _NET_WM_WINDOW_TYPE _MOTIF_WM_HINTS _NET_WM_ALLOWED_ACTIONS _NET_WM_STATE >"$PROPS"
  # A text field's caret blinks (half a second on, half off). Once two
  # pictures in a row agree (the window has painted), pictures are taken
  # across a whole blink and the first darkest one, the caret shown, is kept:
  # the same window gives the same picture on every run.
  local best="" least="" frame mean sign last="" i
  for i in $(seq 40); do
    frame="$work/frame.png"
    grab "$frame"
    sign=$(identify -format "%#" "$frame")
    [[ "$sign" == "$last" ]] && break
    last="$sign"
    sleep 0.15
  done
  for i in 0 1 2 3 4 5 6; do
    frame="$work/frame$i.png"
    grab "$frame"
    mean=$(convert "$frame" -format "%[fx:mean]" info:)
    if [[ -z "$best" ]] || awk -v a="$mean" -v b="$least" 'BEGIN { exit !(a < b) }'; then
      best="$frame"
      least="$mean"
    fi
    sleep 0.15
  done
  cp "$best" "$out"
  echo "$out"
}

if [[ "$steps" == preview* ]]; then
  eval "set -- ${steps#preview}"
  "$bin" "$@" &
  pids+=($!)
  poll "xdotool search --onlyvisible --class Sonavine >/dev/null 2>&1"
  shoot
  exit 0
fi

start_program "$bin"
run_steps "$steps"
shoot
