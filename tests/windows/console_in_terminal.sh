#!/usr/bin/env bash
# Runs the console tests with a console: Wine gives a program one only when it runs in a terminal,
# so they run inside a pseudo-terminal made by script(1). The console case must run and pass, not
# be skipped for want of a console.
#
#   console_in_terminal.sh CONSOLE_TESTS_EXE
set -euo pipefail
tests=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The report goes to a file: the terminal also shows what the test writes to the console.
script -qec "wine '$tests' --gtest_filter='ConsoleDecision.*' >'$work/report' 2>&1" /dev/null \
  >"$work/terminal" </dev/null || true
cat "$work/report"
grep -q '^\[       OK \] ConsoleDecision.AConsoleIsWrittenTheCharactersOfTheBytes' "$work/report"
grep -q '^\[  PASSED  \] 2 tests' "$work/report"
