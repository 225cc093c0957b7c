#!/usr/bin/env bash
# Builds the optimised programs and runs the benchmarks; each prints its own figures.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
build/release/bench/outline_bench
# qeloutline against `wc -l` on a 1,000,000-line file and a 2 GiB one (QEL_BENCH_GIB to change).
build/release/bench/qeloutline_bench build/release/src/cli/qeloutline "${QEL_BENCH_GIB:-2}"
if [ -x build/release/bench/viewer/qelview_bench ]; then build/release/bench/viewer/qelview_bench; fi
