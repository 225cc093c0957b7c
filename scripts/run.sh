#!/usr/bin/env bash
# Installs what is missing, builds the optimised programs (no tests, no benchmarks) and starts the
# viewer; arguments go to the viewer (scripts/run.sh examples/sample.QEL).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release

scripts/with-runtime-dir.sh build/release/src/viewer/qelview "$@"
