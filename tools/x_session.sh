# The desktop program driven as a user drives it, on a private X server
# (Xvfb) with openbox in its stock configuration, in a scratch directory.
# Sourced by tools/screenshot.sh and by the tests that drive the real
# binary; it runs nothing by itself.
#
#   session_begin                the scratch directory $work, ended on exit
#   write_configuration DEMO D   Sonavine.CFA there (and the demo when DEMO=1)
#   start_display                Xvfb and openbox at $scale (default 1)
#   start_program BIN            BIN in $work; $program is its pid, $main its
#                                main window once the composition shows
#   run_steps "STEP; STEP..."    the steps below, in the window in front
#
# Steps, run once the main window shows:
#   menu [N]        open the command menu with the MENU button; choose item N
#   click main X Y  click at (X, Y) of the main window's client area
#   click X Y       click at (X, Y) of the window that has the focus
#   tap X Y         the same, for a click that opens or closes no window
#   key KEY...      press keys in the window that has the focus
#   type TEXT       type text there
#   press KEY...    press keys there, for keys that open or close no window
#   field X Y TEXT  replace the text of the field at (X, Y) of the window in front
#   pause SECONDS   wait (the composition window is drawn a second after start-up)
#   hold            stop the program (SIGSTOP): a window that changes by itself,
#                   a progress, keeps still for a picture; it goes on at the end
#   formula TOKEN.. enter a formula in the loop editor with its token buttons
#                   (Y Z sinY cosY sinZ cosZ + - x / "(" ")")
# Positions are in pixels at scale 1; a click or key waits for the focus to
# move to another window (a dialog opens or closes), a tap does not. Steps are
# separated by ";".

# Track 0's dynamic set to 55: one unsaved change.
editDynamic="click main 46 69; press ctrl+a; type 55; key Return"

# Centres of the loop editor's token buttons, in pixels at scale 1.
declare -A tokens=(
  ["("]="380 153" [")"]="406 153" [Y]="25 153" [Z]="53 153" [sinY]="92 153" [cosY]="141 153"
  [sinZ]="190 153" [cosZ]="238 153" ["+"]="275 153" ["-"]="302 153" [x]="328 153" ["/"]="354 153"
)

xsessionRoot="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
scale="${scale:-1}"

session_begin() {
  work="$(mktemp -d)"
  pids=()
  trap session_end EXIT
  mkdir -m 700 "$work/runtime" "$work/config"
}

session_end() {
  # The program first, the X server last; a held program takes its TERM once it goes on.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    kill -CONT "${pids[i]}" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$work"
}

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
# the demo), every controller without a default; the controller test (dialog
# FEN_TEST) gets the three controllers a new file names.
write_configuration() {
  python3 - "$work/Sonavine.CFA" "$1" "$2" <<'PY'
import struct, sys
path = b"CPPP1.SON" if sys.argv[2] == "1" else b""
named = {1: (b"Modulation", 0), 7: (b"Volume", 32767), 64: (b"Sustain", 0)} if sys.argv[3] == "FEN_TEST" else {}
data = struct.pack("<h", 0) + path.ljust(78, b"\0")
for n in range(96):
    name, value = named.get(n, (b"#777#", -1))
    data += name.ljust(20, b"\0") + struct.pack("<h", value)
open(sys.argv[1], "wb").write(data)
PY
  [[ "$1" == 1 ]] && cp "$xsessionRoot/demo/CPPP1.SON" "$work/"
  return 0
}

# The server picks a free display itself and names it once it is ready, so
# that sessions side by side never share a server. The screen is 1024 x 768
# at the program's scale.
start_display() {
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
}

active() { xdotool getactivewindow 2>/dev/null || true; }

# Start-up may speak first (no sound device here, a missing composition):
# answer those boxes with Enter until the maximised main window shows. A box
# found before the composition showed (its caption set) is one of those; the
# program's questions from then on are the caller's.
mainShown() {
  local box boxes w width
  boxes=$(xdotool search --onlyvisible --name "^(Sonavine Shareware 1.41|.*[.]SON)$" 2>/dev/null || true)
  if [[ -n "$boxes" ]] && ! xdotool search --onlyvisible --name "^Sonavine :" >/dev/null 2>&1; then
    for box in $boxes; do
      xdotool windowactivate --sync "$box" key Return 2>/dev/null || true
    done
  fi
  for w in $(xdotool search --onlyvisible --class Sonavine 2>/dev/null); do
    width=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n "s/.*Geometry: \([0-9]*\)x.*/\1/p" || true)
    [[ -n "$width" && "$width" -ge 900 ]] && main=$w && return 0
  done
  return 1
}

# FOCUS=leave: the focus is left to whatever window takes it once the
# composition shows (a question the program asks then).
start_program() {
  main=""
  "$1" &
  program=$!
  pids+=($program)
  poll mainShown
  # The composition window shows the composition from the start-up timer's
  # tick on, which also sets the caption: until then the tracks are blank.
  poll "xdotool getwindowname '$main' 2>/dev/null | grep -q '^Sonavine :'"
  [[ "${FOCUS:-}" == leave ]] && return 0
  # The first step's click would otherwise count the main window taking the
  # focus as the dialog opening, and the picture would be taken without it.
  poll "[[ \"\$(active)\" == '$main' ]]"
}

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
# Waits until the window with the focus is no longer the given one: a dialog
# opened or closed.
focusLeaves() {
  poll "[[ \"\$(active)\" != '$1' ]]"
  placed=""
  poll isPlaced
}

run_steps() {
  local list step before target token x y
  IFS=";" read -ra list <<< "$1"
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
      hold) kill -STOP "$program" ;;
      press) shift; xdotool key "$@"; sleep 0.2 ;;
      field)
        xdotool mousemove --window "$before" $(($2 * scale)) $(($3 * scale)) click 1 key ctrl+a type "$4"
        sleep 0.1
        ;;
      formula)
        shift
        for token in "$@"; do
          [[ -v "tokens[$token]" ]] || { echo "unknown token $token" >&2; return 1; }
          read -r x y <<< "${tokens[$token]}"
          xdotool mousemove --window "$before" $((x * scale)) $((y * scale)) click 1
          sleep 0.1
        done
        ;;
      *) echo "unknown step: $step" >&2; return 1 ;;
    esac
  done
}
