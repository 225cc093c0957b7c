#!/usr/bin/env bash
# Prints the source's date in seconds since 1970, for SOURCE_DATE_EPOCH: the time of the commit
# checked out, or, in a source tarball without git, the date of the changelog's release entry.
# The Windows downloads (scripts/windows.sh) and the Debian package (cpack) take their file times
# from it, so that the same source gives the same bytes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "$(git -C "$root" rev-parse --show-toplevel 2>/dev/null)" = "$root" ]; then
  git -C "$root" log -1 --format=%ct
else
  date -d "$(sed -n 's/^ -- .*  //p' "$root/packaging/changelog.in" | head -n 1)" +%s
fi
