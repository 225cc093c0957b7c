#!/usr/bin/env bash
# What a screen reader meets, through the accessibility bus (AT-SPI) as Qt's bridge serves it on a
# real X server: qelview runs on Xvfb with a D-Bus session and the accessibility bus, and
# atspi_tree.py walks its tree with pyatspi, as Orca would.
# usage: atspi_test.sh QELVIEW
set -euo pipefail

qelview=$1
here=$(cd "$(dirname "$0")" && pwd)

if [ "${2:-}" != --in-session ]; then
  work=$(mktemp -d)
  xvfb=
  trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
  # Xvfb picks a free display and writes its number.
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "FAIL: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(cat "$work/display")" QEL_WORK="$work"
  exec 3>&-
  dbus-run-session -- "$0" "$qelview" --in-session
  exit $?
fi

# In the session: the accessibility bus, then the window.
work=$QEL_WORK
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done' EXIT
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
pids+=($!)
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

printf '1:Setup\n2:Scale\n3:Capacity\n3:Units\n2:Serial\n4:Baud\n3:Parity\n4:Stop bits\n2:Display\n' \
  >"$work/sample.QEL"
"$qelview" "$work/sample.QEL" >"$work/outline.log" 2>&1 &
pids+=($!)
/usr/bin/python3 "$here/atspi_tree.py" outline $! || { cat "$work/outline.log" >&2; exit 1; }

"$qelview" "$work/missing.QEL" >"$work/box.log" 2>&1 &
pids+=($!)
/usr/bin/python3 "$here/atspi_tree.py" error-box $! || { cat "$work/box.log" >&2; exit 1; }
