#!/usr/bin/env bash
# Takes a picture of the desktop program as a user sees it: starts the built
# program under Xvfb in a scratch directory, optionally opens one dialog, and
# writes a PNG of the whole screen.
#
#   tools/screenshot.sh OUT.png [DIALOG] [PRESET]
#
# DIALOG: FEN_CONFIG, FEN_NOM, FEN_NOMBRE, QUES_TIME, FEN_BOUCLE, FEN_FILTRE, FEN_GRAPH or MENU (default: none,
# the main window alone). PRESET: the build to use (default release).
# The scratch directory gets a configuration naming no composition, and the
# demo composition when DEMO=1.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:?usage: screenshot.sh OUT.png [DIALOG] [PRESET]}")"
dialog="${2:-}"
preset="${3:-release}"
bin="$root/build/$preset/bin/quivelda"
[[ -x "$bin" ]] || { echo "no program at $bin; build the $preset preset first" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"

# A complete configuration: internal output, no remembered composition (or
# the demo), every controller without a default.
python3 - "$work/Sonavine.CFA" "${DEMO:-0}" <<'PY'
import struct, sys
path = b"CPPP1.SON" if sys.argv[2] == "1" else b""
data = struct.pack("<h", 0) + path.ljust(78, b"\0")
for n in range(96):
    data += b"#777#".ljust(20, b"\0") + struct.pack("<h", -1)
open(sys.argv[1], "wb").write(data)
PY
[[ "${DEMO:-0}" == 1 ]] && cp "$root/demo/CPPP1.SON" "$work/"

# The program's windows carry a close box only; tell the window manager to
# draw no other buttons, so that narrow prompts keep room for their captions.
cat > "$work/openbox.xml" <<'XML'
<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme><name>Clearlooks</name><titleLayout>NLC</titleLayout></theme>
</openbox_config>
XML

cd "$work"
export XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb
export SONAVINE_SCREENSHOT_DIALOG="$dialog"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  openbox --config-file "$PWD/openbox.xml" >/dev/null 2>&1 & wm=$!
  "$1" & program=$!
  # Start-up may speak first (no sound device here, a missing composition):
  # answer those boxes with Enter until the maximised main window shows.
  for _ in $(seq 600); do
    for box in $(xdotool search --onlyvisible --name "^(Sonavine Shareware 1.41|.*[.]SON)$" 2>/dev/null); do
      xdotool windowactivate --sync "$box" key Return 2>/dev/null || true
    done
    shown=no
    for w in $(xdotool search --onlyvisible --class quivelda 2>/dev/null); do
      width=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n "s/.*Geometry: \([0-9]*\)x.*/\1/p")
      [[ -n "$width" && "$width" -ge 900 ]] && shown=yes
    done
    [[ $shown == yes ]] && break
    sleep 0.1
  done
  # Time for the named dialog to open and paint.
  sleep 3
  import -window root "$2"
  kill "$program" "$wm" 2>/dev/null || true
  wait 2>/dev/null || true
' screenshot "$bin" "$out"
echo "$out"
