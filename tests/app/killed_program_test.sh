#!/usr/bin/env bash
# The real program, killed with SIGKILL after an unsaved change, offers the
# change back at its next start: Yes restores it (the composition saved from
# there is the edited one, byte for byte), No leaves the file's composition.
# Either way the recovery copy is gone once the program has ended cleanly.
#
#   tests/app/killed_program_test.sh BUILD_DIR
set -euo pipefail

build="$(realpath "${1:?usage: killed_program_test.sh BUILD_DIR}")"
source "$(dirname "$0")/../../tools/x_session.sh"
bin="$build/bin/quivelda"
cli="$build/bin/quivelda-cli"
demo="$xsessionRoot/demo/CPPP1.SON"
title="Sonavine Shareware"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

session_begin
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
start_display

caption() { xdotool getwindowname "$main" 2>/dev/null || true; }
ended() { ! kill -0 "$program" 2>/dev/null; }
# One of the program's questions in front of the main window.
boxInFront() {
  local w
  w=$(active)
  [[ -n "$w" && "$w" != "$main" ]] && xdotool getwindowname "$w" 2>/dev/null | grep -q "^$title"
}
# Waits for the program to end of itself.
endsCleanly() {
  poll ended
  wait "$program" || true
}

# The demo, edited, the copy kept, and the program killed: the edited
# composition is left in edited.SON. The configuration names the demo again
# (a save names its file there).
killAfterAnEdit() {
  write_configuration 1 ""
  start_program "$bin"
  run_steps "$editDynamic"
  # Written a few seconds after the change, through a rename: whole once there.
  poll "[[ -s Sonavine.REC ]]"
  kill -KILL "$program"
  { wait "$program"; } 2>/dev/null || true
  cmp -s CPPP1.SON "$demo" || fail "the killed program changed CPPP1.SON"
  [[ -s Sonavine.REC ]] || fail "the copy went with the killed program"
  # The copy is the composition file's bytes and then its 78-byte path.
  head -c -78 Sonavine.REC > edited.SON
  ! cmp -s edited.SON "$demo" || fail "the copy holds no change"
}

# The next start offers the copy once the composition shows.
startToTheOffer() {
  FOCUS=leave start_program "$bin"
  poll boxInFront || fail "no offer at the next start"
  [[ "$(caption)" == "Sonavine : CPPP1.SON" ]] || fail "the offer came before the composition showed: $(caption)"
}

# Yes: the change is back, unsaved; saved under another name at Quit.
killAfterAnEdit
startToTheOffer
xdotool key Return
poll "[[ \"\$(caption)\" == 'Sonavine : CPPP1.SON*' ]]" || fail "Yes restored nothing: $(caption)"
run_steps "menu 1; key Return; press ctrl+a; type RESTORED.SON"  # Save, into the file dialog
xdotool key Return
endsCleanly
cmp RESTORED.SON edited.SON || fail "the restored composition is not the edited one"
"$cli" info RESTORED.SON | grep -q "track 0, dynamic 55," || fail "track 0's dynamic is not the edited 55"
cmp -s CPPP1.SON "$demo" || fail "CPPP1.SON changed"
[[ ! -e Sonavine.REC ]] || fail "a clean end left the copy"

# No: the file's composition, nothing to save, and the copy gone at once.
killAfterAnEdit
startToTheOffer
xdotool key Escape
poll "[[ ! -e Sonavine.REC ]]" || fail "No kept the copy"
[[ "$(caption)" == "Sonavine : CPPP1.SON" ]] || fail "No changed the composition: $(caption)"
run_steps "menu 1"  # the plain "Quit Sonavine ?": no unsaved changes
boxInFront || fail "Quit asked nothing"
xdotool key Return
endsCleanly
cmp -s CPPP1.SON "$demo" || fail "CPPP1.SON changed"
[[ ! -e Sonavine.REC ]] || fail "the copy came back"
echo "passed"
