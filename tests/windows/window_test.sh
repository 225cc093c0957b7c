#!/usr/bin/env bash
# The real window under Wine on a virtual X server, with Qt's Windows platform (qwindows): it
# shows with the caption "QEL Viewer" and the file given as argument open, no error box, and a
# picture of it is kept in OUTDIR/qelview-wine.png (look at it: Wine draws with its own fonts).
# Runs in the caller's WINEPREFIX.
#
#   window_test.sh QELVIEW.EXE OUTDIR
set -euo pipefail
mkdir -p "$2"
qelview=$(realpath "$1") out=$(realpath "$2")
source=$(cd "$(dirname "$0")/../.." && pwd)
export WINEDEBUG=${WINEDEBUG:--all}
source "$source/scripts/virtual-display.sh"
start_virtual_display window_test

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
