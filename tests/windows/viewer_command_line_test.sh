#!/usr/bin/env bash
# The window program's own command line under Wine: /? and --help print the help, --version the
# version, wrong usage its complaint with status 2, without a window; redirected to a file as a
# script would, and to the console of the command prompt it was typed into (Wine gives one only in
# a terminal, so that case runs inside a pseudo-terminal made by script(1)).
#
#   viewer_command_line_test.sh QELVIEW_EXE VERSION
set -uo pipefail
qelview=$1 version=$2
export WINEDEBUG=${WINEDEBUG:--all}
source "$(dirname "$0")/check_support.sh"

# run ARGS...: stdout, stderr and status into $work/out, err, status
run() {
  wine "$qelview" "$@" </dev/null >"$work/out" 2>"$work/err"
  echo $? >"$work/status"
}

for help in /? --help -h; do
  run "$help"
  [ "$(cat "$work/status")" = 0 ] || fail "$help: status $(cat "$work/status")"
  head -n 1 "$work/out" | grep -qx 'Usage: qelview \[options\] \[FILE | OLD NEW\]' ||
    fail "$help: no usage line: $(head -c 200 "$work/out")"
  grep -q -- '--version' "$work/out" || fail "$help: the help does not name --version"
done
run --version
[ "$(cat "$work/out")" = "qelview $version" ] || fail "--version: $(cat "$work/out")"
run --bogus
[ "$(cat "$work/status")" = 2 ] || fail "--bogus: status $(cat "$work/status")"
grep -q "qelview: Unknown option 'bogus'." "$work/err" || fail "--bogus: $(cat "$work/err")"

# Typed into a command prompt: the text shows in its console.
script -qec "wine cmd /c \"$(wine winepath -w "$qelview" 2>/dev/null)\" /?" /dev/null \
  </dev/null >"$work/terminal" 2>&1
tr -d '\r' <"$work/terminal" | grep -q 'Usage: qelview \[options\] \[FILE | OLD NEW\]' ||
  fail "/? in a console: the help does not show there: $(head -c 300 "$work/terminal")"

[ "$failures" -eq 0 ] && echo "viewer_command_line_test: help, version and wrong usage checked"
[ "$failures" -eq 0 ]
