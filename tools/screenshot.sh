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

# How to open each dialog, as steps run once the main window shows:
#   menu [N]        open the command menu with the MENU button; choose item N
#   click main X Y  click at (X, Y) of the main window's client area
#   click X Y       click at (X, Y) of the window that has the focus
#   tap X Y         the same, for a click that opens or closes no window
#   key KEY...      press keys in the window that has the focus
#   type TEXT       type text there
#   press KEY...    press keys there, for keys that open or close no window
#   field X Y TEXT  replace the text of the field at (X, Y) of the window in front
#   pause SECONDS   wait (the composition window is drawn a second after start-up)
#   formula TOKEN.. enter a formula in the loop editor with its token buttons
#                   (Y Z sinY cosY sinZ cosZ + - x / "(" ")")
#   preview ARGS    no window of the program opens it yet: the test-only
#                   prompt_preview program shows it (see its usage)
# Positions are in pixels at scale 1; a click or key waits for the focus to
# move to another window (a dialog opens or closes), a tap does not. Steps are separated by
# ";". Add a dialog by adding its line.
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
  # Track 0's dynamic set to 55, then the command menu, or its Quit.
  [UNDO_MENU]="click main 46 69; press ctrl+a; type 55; key Return; menu"
  [SAVE_CHANGES]="click main 46 69; press ctrl+a; type 55; key Return; menu 1"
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
# Centres of the loop editor's token buttons, in pixels at scale 1.
declare -A tokens=(
  ["("]="380 153" [")"]="406 153" [Y]="25 153" [Z]="53 153" [sinY]="92 153" [cosY]="141 153"
  [sinZ]="190 153" [cosZ]="238 153" ["+"]="275 153" ["-"]="302 153" [x]="328 153" ["/"]="354 153"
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

work="$(mktemp -d)"
pids=()
cleanup() {
  # The program first, the X server last.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime" "$work/config"

# Polls a command every tenth of a second for at most 60 s (a checked build
# on a busy machine can take its time to open a window).
poll() {
  for _ in $(seq 600); do
    eval "$1" && return 0
    sleep 0.1
  done
  echo "timed out: $1" >&2
  return 1
}

# A complete configuration: internal output, no remembered composition (or
# the demo), every controller without a default; the controller test gets
# the three controllers a new file names.
python3 - "$work/Sonavine.CFA" "${DEMO:-0}" "$dialog" <<'PY'
import struct, sys
path = b"CPPP1.SON" if sys.argv[2] == "1" else b""
named = {1: (b"Modulation", 0), 7: (b"Volume", 32767), 64: (b"Sustain", 0)} if sys.argv[3] == "FEN_TEST" else {}
data = struct.pack("<h", 0) + path.ljust(78, b"\0")
for n in range(96):
    name, value = named.get(n, (b"#777#", -1))
    data += name.ljust(20, b"\0") + struct.pack("<h", value)
open(sys.argv[1], "wb").write(data)
PY
[[ "${DEMO:-0}" == 1 ]] && cp "$root/demo/CPPP1.SON" "$work/"

# The server picks a free display itself and names it once it is ready, so
# that pictures taken side by side never share a server. The screen is
# 1024 x 768 at the program's scale.
Xvfb -noreset -displayfd 3 -screen 0 $((1024 * scale))x$((768 * scale))x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
poll "[[ -s '$work/display' ]]"
export DISPLAY=":$(head -n1 "$work/display")"
cd "$work"
# XDG_CONFIG_HOME keeps openbox on the configuration it is installed with.
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale"
openbox >/dev/null 2>&1 &
pids+=($!)
poll "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window"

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

"$bin" &
pids+=($!)
# Start-up may speak first (no sound device here, a missing composition):
# answer those boxes with Enter until the maximised main window shows.
main=""
mainShown() {
  local box w width
  for box in $(xdotool search --onlyvisible --name "^(Sonavine Shareware 1.41|.*[.]SON)$" 2>/dev/null); do
    xdotool windowactivate --sync "$box" key Return 2>/dev/null || true
  done
  for w in $(xdotool search --onlyvisible --class Sonavine 2>/dev/null); do
    width=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n "s/.*Geometry: \([0-9]*\)x.*/\1/p" || true)
    [[ -n "$width" && "$width" -ge 900 ]] && main=$w && return 0
  done
  return 1
}
poll mainShown
# The composition window shows the composition from the start-up timer's
# tick on, which also sets the caption: until then the tracks are blank.
poll "xdotool getwindowname '$main' 2>/dev/null | grep -q '^Sonavine :'"

active() { xdotool getactivewindow 2>/dev/null || true; }
# The first step's click would otherwise count the main window taking the
# focus as the dialog opening, and the picture would be taken without it.
poll "[[ \"\$(active)\" == '$main' ]]"
# Waits until the window with the focus is no longer the given one: a dialog
# opened or closed.
# The focus moves to another window, which the window manager has placed:
# its place and size agree twice in a row, so that clicks land where meant.
placed=""
isPlaced() {
  local now
  now=$(xdotool getwindowgeometry "$(active)" 2>/dev/null || true)
  [[ -n "$now" && "$now" == "$placed" ]] && return 0
  placed="$now"
  return 1
}
focusLeaves() {
  poll "[[ \"\$(active)\" != '$1' ]]"
  placed=""
  poll isPlaced
}

IFS=";" read -ra list <<< "$steps"
for step in "${list[@]}"; do
  eval "set -- $step"
  [[ $# -eq 0 ]] && continue
  before=$(active)
  case "$1" in
    menu)
      # The toolbar's MENU button, at the main window's top-left corner.
      xdotool mousemove --window "$main" $((47 * scale)) $((27 * scale)) click 1
      sleep 0.3
      if [[ $# -gt 1 ]]; then
        for _ in $(seq "$2"); do xdotool key Down; done
        xdotool key Return
        focusLeaves "$before"
      fi
      ;;
    click)
      target=$before
      [[ "$2" == main ]] && { target=$main; shift; }
      xdotool mousemove --window "$target" $(($2 * scale)) $(($3 * scale)) click 1
      focusLeaves "$before"
      ;;
    tap) xdotool mousemove --window "$before" $(($2 * scale)) $(($3 * scale)) click 1; sleep 0.2 ;;
    key) shift; xdotool key "$@"; focusLeaves "$before" ;;
    type) xdotool type "$2" ;;
    pause) sleep "$2" ;;
    press) shift; xdotool key "$@"; sleep 0.2 ;;
    field)
      xdotool mousemove --window "$before" $(($2 * scale)) $(($3 * scale)) click 1 key ctrl+a type "$4"
      sleep 0.1
      ;;
    formula)
      shift
      for token in "$@"; do
        [[ -v "tokens[$token]" ]] || { echo "unknown token $token" >&2; exit 1; }
        read -r x y <<< "${tokens[$token]}"
        xdotool mousemove --window "$before" $((x * scale)) $((y * scale)) click 1
        sleep 0.1
      done
      ;;
    *) echo "unknown step: $step" >&2; exit 1 ;;
  esac
done
shoot
