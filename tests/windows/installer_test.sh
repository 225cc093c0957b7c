#!/usr/bin/env bash
# The installer under Wine, silently, for all users and for the current user: the files, the Start
# menu entry, the .QEL file type (in any case) and the uninstall entry are there; qeloutline prints
# the Linux build's output from the installed folder and the viewer starts there; the silent
# uninstall leaves none of it. Runs in the caller's WINEPREFIX, whose server should be up.
#
#   installer_test.sh SETUP.EXE LINUX_QELOUTLINE
set -euo pipefail
setup=$1 linux=$2
source=$(cd "$(dirname "$0")/../.." && pwd)
export WINEDEBUG=${WINEDEBUG:--all}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "installer_test: $*" >&2
  failures=$((failures + 1))
}

# reg_query KEY [VALUE]: the value's line from `wine reg query`, or status 1 when it is missing.
reg_query() {
  local args=("$1")
  [ $# -gt 1 ] && args+=(/v "$2")
  [ $# -eq 1 ] && args+=(/ve)
  wine reg query "${args[@]}" >"$work/reg.out" 2>&1 || return 1
  grep -a 'REG_' "$work/reg.out" | tr -d '\r'
}

# key_exists KEY: whether the registry key is there, with or without values.
key_exists() {
  wine reg query "$1" >"$work/reg.out" 2>&1
}

check_mode() {
  local mode=$1 folder_win root_key classes start_menu
  if [ "$mode" = AllUsers ]; then
    folder_win='C:\Program Files\QEL Viewer'
    root_key=HKLM
    classes='HKLM\Software\Classes'
    start_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
  else
    folder_win="$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null </dev/null | tr -d '\r')\\Programs\\QEL Viewer"
    root_key=HKCU
    classes='HKCU\Software\Classes'
    start_menu="$(wine winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null </dev/null | tr -d '\r')" 2>/dev/null)/Microsoft/Windows/Start Menu/Programs"
  fi
  local folder
  folder=$(wine winepath -u "$folder_win" 2>/dev/null)
  folder=${folder%/}

  wine "$setup" /S "/$mode" </dev/null >"$work/setup.log" 2>&1 || fail "$mode: the installer failed"
  for file in qelview.exe qeloutline.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll \
    platforms/qwindows.dll LICENSE.txt licenses/Qt-LGPL-3.txt licenses/Qt-source.txt uninstall.exe; do
    [ -f "$folder/$file" ] || fail "$mode: $folder/$file not installed"
  done
  [ -f "$start_menu/QEL Viewer.lnk" ] || fail "$mode: no Start menu entry in $start_menu"
  # Windows shows HKCU's classes merged into HKCR; Wine's reg does not, so each is asked where
  # it was written.
  for key in '.qel' '.QEL' '.Qel'; do
    [ "$(reg_query "$classes\\$key" | awk '{print $NF}')" = QELViewer.SettingsFile ] ||
      fail "$mode: $classes\\$key does not name QELViewer.SettingsFile"
  done
  reg_query "$classes\\.qel\\OpenWithProgids" QELViewer.SettingsFile >/dev/null ||
    fail "$mode: QEL Viewer is not under Open with"
  reg_query "$classes\\QELViewer.SettingsFile\\shell\\open\\command" |
    grep -qF "$folder_win\\qelview.exe\" \"%1\"" || fail "$mode: no open command for .QEL files"
  reg_query "$classes\\Applications\\qelview.exe\\SupportedTypes" .qel >/dev/null ||
    fail "$mode: qelview.exe does not list .qel as a type it opens"

  # The installed programs: qeloutline's output as the Linux build's; the viewer keeps running.
  "$linux" "$source/examples/sample.QEL" >"$work/linux.out"
  (cd "$source" && wine "$folder/qeloutline.exe" examples/sample.QEL </dev/null >"$work/windows.out" 2>&1) ||
    fail "$mode: the installed qeloutline failed"
  cmp -s "$work/linux.out" "$work/windows.out" || fail "$mode: the installed qeloutline prints otherwise"
  wine "$folder/qelview.exe" -platform offscreen "$source/examples/sample.QEL" </dev/null \
    >"$work/viewer.log" 2>&1 &
  local viewer=$!
  sleep 5
  if kill -0 "$viewer" 2>/dev/null; then
    kill "$viewer"
    wait "$viewer" 2>/dev/null || true
  else
    fail "$mode: the installed viewer ended at once: $(cat "$work/viewer.log")"
  fi

  # The uninstaller copies itself away and runs from there, so it is waited for by its effect.
  wine "$folder/uninstall.exe" /S "/$mode" </dev/null >"$work/uninstall.log" 2>&1 ||
    fail "$mode: the uninstaller failed"
  for _ in $(seq 60); do [ -e "$folder" ] || break; sleep 0.5; done
  [ ! -e "$folder" ] || fail "$mode: left behind: $(cd "$folder" && find . | head -n 5)"
  [ ! -e "$start_menu/QEL Viewer.lnk" ] || fail "$mode: the Start menu entry is left"
  local key
  for key in "$classes\\.qel" "$classes\\QELViewer.SettingsFile" \
    "$classes\\Applications\\qelview.exe" \
    "$root_key\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\qeloutline.exe" \
    "$root_key\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QELViewer"; do
    ! key_exists "$key" || fail "$mode: $key is left"
  done
  echo "installer_test: $mode: installed in $folder_win, checked, uninstalled"
}

check_mode AllUsers
check_mode CurrentUser
[ "$failures" -eq 0 ]
