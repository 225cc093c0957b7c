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
# The outline's rows: dark text on the light view, below the menu bar (the window's first 40
# rows). Its 21 rows of sample.QEL make about 3,000 dark pixels; an empty view has next to none,
# and one never painted is dark all over. (A count of colours would depend on whether the fonts
# are smoothed, which a minimal system does not do.)
eval "$(xdotool getwindowgeometry --shell "$main")"
area=$((WIDTH * (HEIGHT - 40)))
dark=$(convert "$out/qelview-wine.png" -crop "${WIDTH}x$((HEIGHT - 40))+$X+$((Y + 40))" +repage \
  -colorspace Gray -threshold 50% -format '%[fx:round((1-mean)*w*h)]' info:)
[ "$dark" -gt 1000 ] && [ "$dark" -lt $((area / 4)) ] || {
  echo "window_test: the outline is not shown ($dark of $area pixels dark)" >&2
  exit 1
}
echo "window_test: \"QEL Viewer\" shown under Wine with sample.QEL; picture in $out/qelview-wine.png"
wineserver -k 2>/dev/null || true
