#!/usr/bin/env bash
# The Windows downloads as made by packaging/windows/make-dist.sh: SHA256SUMS matches them; the zip
# holds the programs and the Windows platform plugin but not the offscreen one (only the tests
# load it), every exe and DLL without debug information, each named in the symbols zip, the
# entries in sorted order and all of the source's date.
#
#   dist_test.sh DIST EPOCH
set -euo pipefail
dist=$(realpath "$1") epoch=$2
source "$(dirname "$0")/check_support.sh"

(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the files"
zip=$(find "$dist" -maxdepth 1 -name 'qelview-*-win64.zip')
symbols=${zip%.zip}-symbols.zip
[ -f "$zip" ] && [ -f "$symbols" ] || fail "no zip or no symbols zip in $dist"
[ -f "$(find "$dist" -maxdepth 1 -name 'qelview-*-setup.exe' | head -n 1)" ] || fail "no installer"
name=$(basename "$zip" .zip)

unzip -q "$zip" -d "$work/zip"
unzip -q "$symbols" -d "$work/symbols"
for file in QELView.exe qeloutline.exe Qt6Core.dll platforms/qwindows.dll; do
  [ -f "$work/zip/$name/$file" ] || fail "$file is missing"
done
[ ! -e "$work/zip/$name/platforms/qoffscreen.dll" ] || fail "the offscreen platform is shipped"
while IFS= read -r -d '' file; do
  relative=${file#"$work/zip/$name/"}
  ! x86_64-w64-mingw32-objdump -h "$file" | grep -q ' \.debug_' ||
    fail "$relative keeps its debug information"
done < <(find "$work/zip" -type f \( -name '*.exe' -o -name '*.dll' \) -print0)
for file in QELView.exe qeloutline.exe; do
  [ -f "$work/symbols/$name-symbols/$file.debug" ] || fail "no symbols for $file"
done

# Entries sorted, each of the source's date (zip keeps local times to two seconds; made in UTC).
zipinfo -1 "$zip" >"$work/entries"
LC_ALL=C sort -c "$work/entries" || fail "the zip's entries are not sorted"
expected=$(TZ=UTC date -d "@$epoch" '+%y-%b-%d %H:%M')
others=$(zipinfo -l "$zip" | grep -E '^[-d]' | grep -cvF "$expected" || true)
[ "$others" -eq 0 ] || fail "$others entries are not of $expected"

[ "$failures" -eq 0 ] && echo "dist_test: $(basename "$zip"), its symbols and the installer checked"
[ "$failures" -eq 0 ]
