#!/usr/bin/env bash
# The real window under Wine on a virtual X server, with Qt's Windows platform (qwindows): it
# shows with the caption "QEL Viewer" and the file given as argument open, no error box, and a
# picture of it is kept in OUTDIR/qelview-wine.png (look at it: Wine draws with its own fonts).
# Runs in the caller's WINEPREFIX.
#
#   window_test.sh QELVIEW.EXE OUTDIR
set -euo pipefail
qelview=$1 out=$2
source=$(cd "$(dirname "$0")/../.." && pwd)
export WINEDEBUG=${WINEDEBUG:--all}
mkdir -p "$out"
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "window_test: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"

# The Wine server runs with the display it was started with: a fresh one for this display.
wineserver -k 2>/dev/null || true
cp "$source/examples/sample.QEL" "$work/sample.QEL"
(cd "$work" && QT_QPA_PLATFORM=windows wine "$qelview" sample.QEL </dev/null >"$out/qelview.log" 2>&1) &
pids+=($!)

main=$(timeout 60 xdotool search --sync --onlyvisible --name '^QEL Viewer$' | head -n 1) || {
  echo "window_test: no window with the caption \"QEL Viewer\"" >&2
  cat "$out/qelview.log" >&2
  exit 1
}
sleep 3
if xdotool search --onlyvisible --name '^(Qelview|Sample)$' >/dev/null 2>&1; then
  echo "window_test: the viewer shows an error box" >&2
  exit 1
fi
import -window root -strip "png:$out/qelview-wine.png"
# The outline's rows make the picture far from a plain background.
colours=$(convert "$out/qelview-wine.png" -format '%k' info:)
[ "$colours" -gt 20 ] || { echo "window_test: the picture is nearly blank ($colours colours)" >&2; exit 1; }
echo "window_test: \"QEL Viewer\" shown under Wine with sample.QEL; picture in $out/qelview-wine.png"
wineserver -k 2>/dev/null || true
