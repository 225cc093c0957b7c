#!/usr/bin/env bash
# Installs what is missing, builds the optimised programs (no tests, no benchmarks) and starts the
# viewer; arguments go to the viewer (scripts/run.sh examples/sample.QEL). The viewer starts in the
# folder this was started from, so that a relative FILE is the one the user named there.
set -euo pipefail
here="$PWD"
repository="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repository"

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release

cd "$here"
"$repository/scripts/with-runtime-dir.sh" "$repository/build/release/src/viewer/qelview" "$@"
