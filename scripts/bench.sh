#!/usr/bin/env bash
# Builds the optimised programs with the benchmarks (preset `bench`) and runs them; each prints
# its own figures.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench --target outline_bench qelview_bench

for bench in build/bench/bench/outline_bench build/bench/bench/viewer/qelview_bench; do
  if [ -x "$bench" ]; then scripts/with-runtime-dir.sh "$bench"; fi
done
