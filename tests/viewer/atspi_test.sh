#!/usr/bin/env bash
# What a screen reader meets, through the accessibility bus (AT-SPI) as Qt's bridge serves it on a
# real X server: qelview runs on Xvfb with a D-Bus session and the accessibility bus, and
# atspi_tree.py walks its tree with pyatspi, as Orca would.
# usage: atspi_test.sh QELVIEW
set -euo pipefail

qelview=$1
here=$(cd "$(dirname "$0")" && pwd)

if [ "${2:-}" != --in-session ]; then
  source "$here/../../scripts/virtual-display.sh"
  start_virtual_display atspi_test 1280x800x24
  QEL_WORK=$work dbus-run-session -- "$0" "$qelview" --in-session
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

# A comparison: Scale removed, Serial renamed with its child kept, Display added.
printf '1:Setup\n2:Scale\n2:Serial\n3:Baud\n' >"$work/old.QEL"
printf '1:Setup\n2:Serial port\n3:Baud\n2:Display\n' >"$work/new.QEL"
"$qelview" "$work/old.QEL" "$work/new.QEL" >"$work/comparison.log" 2>&1 &
pids+=($!)
/usr/bin/python3 "$here/atspi_tree.py" comparison $! || { cat "$work/comparison.log" >&2; exit 1; }

"$qelview" "$work/missing.QEL" >"$work/box.log" 2>&1 &
pids+=($!)
/usr/bin/python3 "$here/atspi_tree.py" error-box $! || { cat "$work/box.log" >&2; exit 1; }
# Each window on its own from here: the ones before end, their boxes with them.
for p in "${pids[@]:1}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
pids=("${pids[0]}")

# File, Open of a file that does not exist, typed into the dialog as a user would; while the error
# box shows, the folder the dialog listed changes and the screen reader walks everything.
mkdir "$work/folder"
for name in first second third; do printf '1:%s\n' "$name" >"$work/folder/$name.QEL"; done
(cd "$work/folder" && exec "$qelview") >"$work/open.log" 2>&1 &
viewer=$!
pids+=("$viewer")
main=$(timeout 30 xdotool search --sync --all --onlyvisible --pid "$viewer" --name '^QEL Viewer$' |
  head -n 1) || { cat "$work/open.log" >&2; echo "FAIL: no main window" >&2; exit 1; }
# No window manager gives a window the focus: give it by hand.
xdotool windowfocus --sync "$main"
xdotool key F3
dialog=$(timeout 30 xdotool search --sync --all --onlyvisible --pid "$viewer" --name '^Open Settings File$' |
  head -n 1) || { echo "FAIL: F3 showed no dialog" >&2; exit 1; }
xdotool windowfocus --sync "$dialog"
sleep 0.3
# No file name starts with "<", so no completer list takes the Enter.
xdotool type --delay 10 '<b>missing.QEL'
sleep 0.3
xdotool key Return
/usr/bin/python3 "$here/atspi_tree.py" failed-open "$viewer" "$work/folder" ||
  { cat "$work/open.log" >&2; exit 1; }
