#!/usr/bin/env bash
# Installs what is missing, builds from scratch and runs every test: an optimised build with
# warnings as errors, the same tests under AddressSanitizer and UndefinedBehaviorSanitizer, the
# Windows programs, their tests and the installer under Wine (scripts/windows.sh; Qt for Windows is
# built once and cached), a minute of each fuzzer, and the core and CLI tests under valgrind;
# first, a format check.
# Works in a git checkout and in an unpacked source tarball alike.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

# Every C++ file of the source folders as clang-format writes it.
find src tests fuzz bench -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.inl' \) -print0 |
  LC_ALL=C sort -z | xargs -0 clang-format --dry-run --Werror

for preset in ci asan; do
  rm -rf "build/$preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  scripts/with-runtime-dir.sh ctest --preset "$preset"
done

# The Windows build, compared with build/ci's qeloutline.
scripts/windows.sh

# Then each fuzzer for a minute (clang, in build/fuzz), and the core and CLI tests once more
# under valgrind's memcheck.
scripts/fuzz.sh 60
scripts/valgrind.sh build/ci
