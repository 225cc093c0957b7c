# Sourced by the scripts that show the window on a virtual X server (scripts/screenshot.sh,
# tests/viewer/atspi_test.sh, tests/windows/window_test.sh and installer_test.sh): a temporary
# folder $work, the list $pids of background processes that are ended, and $work removed, when
# the script exits; and start_virtual_display NAME [SCREEN], which starts Xvfb on a free display
# (SCREEN as Xvfb's -screen takes it, 1024x768x24 unless given), waits until it serves a client
# and exports DISPLAY (NAME prefixes its error messages).
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_virtual_display() {
  # Xvfb picks a free display itself and writes its number to the given descriptor.
  Xvfb -displayfd 3 -screen 0 "${2:-1024x768x24}" -nolisten tcp 3>"$work/display" \
    2>"$work/xvfb.log" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "$1: Xvfb did not start" >&2; exit 1; }
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
  # A server that died or turns clients away is told here, with its log, rather than later as a
  # window that never showed.
  for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && return 0; sleep 0.1; done
  cat "$work/xvfb.log" >&2
  echo "$1: Xvfb on $DISPLAY serves no client" >&2
  exit 1
}
