#!/usr/bin/env bash
# The installer under Wine, silently, for all users and for the current user: the files, the Start
# menu entry, the .QEL file type (in any case) and the uninstall entry are there; qeloutline prints
# the Linux build's output from the installed folder and the viewer starts there on a virtual
# display; the silent uninstall leaves none of it. Runs in the caller's WINEPREFIX.
#
#   installer_test.sh SETUP.EXE LINUX_QELOUTLINE
set -euo pipefail
setup=$1 linux=$2
source=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^project(QELViewer VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
export WINEDEBUG=${WINEDEBUG:--all}
# The installed viewer runs on Qt's Windows platform, the one shipped, so on a display of its own;
# the Wine server runs with the display it was started with: a fresh one for this display.
source "$source/scripts/virtual-display.sh"
start_virtual_display installer_test
wineserver -k 2>/dev/null || true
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
  for file in QELView.exe qeloutline.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll \
    platforms/qwindows.dll LICENSE.txt licenses/Qt-LGPL-3.txt licenses/Qt-source.txt uninstall.exe; do
    [ -f "$folder/$file" ] || fail "$mode: $folder/$file not installed"
  done
  [ -f "$start_menu/QEL Viewer.lnk" ] || fail "$mode: no Start menu entry in $start_menu"
  [ -f "$start_menu/QEL Viewer Command Prompt.lnk" ] || fail "$mode: no command prompt entry"
  reg_query "$root_key\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QELViewer" \
    EstimatedSize | grep -q 'REG_DWORD *0x[0-9a-f]*[1-9a-f]' || fail "$mode: no EstimatedSize"
  # The command prompt's script: qeloutline by its name, in the user's Documents folder.
  printf '@echo off\r\ncall "%s\\qelview-prompt.cmd" >nul\r\ncd\r\nqeloutline --version\r\n' \
    "$folder_win" >"$work/prompt.cmd"
  wine cmd /c "$(wine winepath -w "$work/prompt.cmd" 2>/dev/null)" </dev/null 2>&1 |
    tr -d '\r' >"$work/prompt.out"
  local documents
  documents=$(wine cmd /c echo %USERPROFILE%\\Documents 2>/dev/null </dev/null | tr -d '\r')
  [ "$(cat "$work/prompt.out")" = "$documents"$'\n'"qeloutline $version" ] ||
    fail "$mode: the command prompt is not in $documents with qeloutline: $(cat "$work/prompt.out")"
  # Windows shows HKCU's classes merged into HKCR; Wine's reg does not, so each is asked where
  # it was written.
  for key in '.qel' '.QEL' '.Qel'; do
    [ "$(reg_query "$classes\\$key" | awk '{print $NF}')" = QELViewer.SettingsFile ] ||
      fail "$mode: $classes\\$key does not name QELViewer.SettingsFile"
  done
  reg_query "$classes\\.qel\\OpenWithProgids" QELViewer.SettingsFile >/dev/null ||
    fail "$mode: QEL Viewer is not under Open with"
  reg_query "$classes\\QELViewer.SettingsFile\\shell\\open\\command" |
    grep -qF "$folder_win\\QELView.exe\" \"%1\"" || fail "$mode: no open command for .QEL files"
  reg_query "$classes\\Applications\\QELView.exe\\SupportedTypes" .qel >/dev/null ||
    fail "$mode: QELView.exe does not list .qel as a type it opens"

  # The installed programs: qeloutline's output as the Linux build's; the viewer keeps running.
  "$linux" "$source/examples/sample.QEL" >"$work/linux.out"
  (cd "$source" && wine "$folder/qeloutline.exe" examples/sample.QEL </dev/null >"$work/windows.out" 2>&1) ||
    fail "$mode: the installed qeloutline failed"
  cmp -s "$work/linux.out" "$work/windows.out" || fail "$mode: the installed qeloutline prints otherwise"
  wine "$folder/QELView.exe" "$source/examples/sample.QEL" </dev/null >"$work/viewer.log" 2>&1 &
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
    "$classes\\Applications\\QELView.exe" \
    "$root_key\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\qeloutline.exe" \
    "$root_key\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QELViewer"; do
    ! key_exists "$key" || fail "$mode: $key is left"
  done
  echo "installer_test: $mode: installed in $folder_win, checked, uninstalled"
}

# check_other_removed FIRST SECOND: installing for SECOND over an installation for FIRST removes
# that one (a silent installer answers yes to the offer), leaving one entry and one folder.
check_other_removed() {
  local first=$1 second=$2 first_key second_key first_folder
  first_key=$([ "$first" = AllUsers ] && echo HKLM || echo HKCU)
  second_key=$([ "$second" = AllUsers ] && echo HKLM || echo HKCU)
  local uninstall='Software\Microsoft\Windows\CurrentVersion\Uninstall\QELViewer'
  wine "$setup" /S "/$first" </dev/null >"$work/setup.log" 2>&1 || fail "$first: the installer failed"
  first_folder=$(reg_query "$first_key\\$uninstall" InstallLocation | sed 's/.*REG_SZ *//')
  first_folder=$(wine winepath -u "$first_folder" 2>/dev/null)
  wine "$setup" /S "/$second" </dev/null >"$work/setup.log" 2>&1 || fail "$second: the installer failed"
  ! key_exists "$first_key\\$uninstall" || fail "$second over $first: the entry for $first is left"
  [ ! -e "${first_folder%/}" ] || fail "$second over $first: ${first_folder%/} is left"
  key_exists "$second_key\\$uninstall" || fail "$second over $first: no entry for $second"
  local folder
  folder=$(wine winepath -u "$(reg_query "$second_key\\$uninstall" InstallLocation |
    sed 's/.*REG_SZ *//')" 2>/dev/null)
  wine "${folder%/}/uninstall.exe" /S "/$second" </dev/null >"$work/uninstall.log" 2>&1 || true
  for _ in $(seq 60); do [ -e "${folder%/}" ] || break; sleep 0.5; done
  echo "installer_test: installing for $second removed the installation for $first"
}

# The installer's own version resource.
x86_64-w64-mingw32-windres -i "$setup" -O rc -o "$work/setup.rc"
for value in '"ProductName", "QEL Viewer"' "\"ProductVersion\", \"$version\"" \
  "\"LegalCopyright\", \"$(grep -m1 '^Copyright ' "$source/LICENSE")\""; do
  grep -qF "VALUE $value" "$work/setup.rc" || fail "the installer's version resource lacks $value"
done

check_mode AllUsers
check_mode CurrentUser
check_other_removed AllUsers CurrentUser
check_other_removed CurrentUser AllUsers
[ "$failures" -eq 0 ]
