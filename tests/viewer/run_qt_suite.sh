#!/usr/bin/env bash
# Runs a Qt Test suite (COMMAND ARGS...) and passes on its output and its status, except that a
# suite that passed with test functions skipped (Qt Test's "SKIP   :" lines) ends with status 77,
# which ctest reports as "Skipped" (SKIP_RETURN_CODE), as it reports GoogleTest's skips. A failure
# stays a failure: ctest's SKIP_REGULAR_EXPRESSION would report a suite that failed and also
# skipped as skipped, and ctest would pass.
#
#   run_qt_suite.sh COMMAND ARGS...
set -euo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
"$@" 2>&1 | tee "$log" || status=${PIPESTATUS[0]}
if [ "$status" -eq 0 ] && grep -q '^SKIP   : ' "$log"; then
  exit 77
fi
# Qt Test's status is the number of failures: 77 of them must not read as a skip.
if [ "$status" -eq 77 ]; then
  status=1
fi
exit "$status"
