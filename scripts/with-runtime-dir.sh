#!/usr/bin/env bash
# Runs a command with a private XDG_RUNTIME_DIR, which Qt warns about when it is missing: the
# session's own when it has one, otherwise a fresh folder that is removed when the command ends.
# usage: scripts/with-runtime-dir.sh COMMAND [ARG...]
set -euo pipefail

if [ -n "${XDG_RUNTIME_DIR:-}" ]; then
  exec "$@"
fi
XDG_RUNTIME_DIR=$(mktemp -d) # mode 0700, as Qt requires
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
# An interrupted run ends through exit, so that the folder goes too.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
status=0
"$@" || status=$?
exit "$status"
