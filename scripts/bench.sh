#!/usr/bin/env bash
# Builds the optimised programs with the benchmarks (preset `bench`) and runs them; each prints
# its own figures, with its baseline measured in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench --target qeloutline outline_bench qeloutline_bench \
  qeloutline_diff_bench qelview_bench

build=build/bench
scripts/with-runtime-dir.sh "$build/bench/outline_bench"
# qeloutline against `wc -l` on a 1,000,000-line file and a 2 GiB one (QEL_BENCH_GIB to change).
scripts/with-runtime-dir.sh "$build/bench/qeloutline_bench" "$build/src/cli/qeloutline" \
  "${QEL_BENCH_GIB:-2}"
# qeloutline --diff on pairs of 1,000,000-item files, against `diff` of their text outlines.
scripts/with-runtime-dir.sh "$build/bench/qeloutline_diff_bench" "$build/src/cli/qeloutline"
if [ -x "$build/bench/viewer/qelview_bench" ]; then
  scripts/with-runtime-dir.sh "$build/bench/viewer/qelview_bench"
fi
