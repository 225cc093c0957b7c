#!/usr/bin/env bash
# The Windows downloads from the installed folder, the same bytes from the same source wherever it
# is built (scripts/windows.sh runs it):
#  - the programs and DLLs stripped; their debug information goes to a zip of its own beside the
#    downloads, for crash analysis (each stripped file names its .debug file, as gdb looks for it);
#  - every file's time the source's date (EPOCH, as SOURCE_DATE_EPOCH), the same permissions, the
#    zip's entries in one order, without the builder's user, group or extra times;
#  - the installer made from that folder by makensis (which keeps those file times), its files
#    listed one by one in sorted order rather than in the order the file system lists them;
#  - SHA256SUMS of them all.
#
#   make-dist.sh STAGE DIST NSI WORK EPOCH
#     STAGE  the installed folder, named qelview-VERSION-win64 (cmake --install)
#     DIST   where the downloads go
#     NSI    the installer script (the build's qelview.nsi)
#     WORK   a folder for the installer's file lists and makensis's log
#     EPOCH  the source's date, in seconds since 1970
set -euo pipefail
stage=$(realpath "$1") dist=$2 nsi=$3 work=$4 epoch=$5
# objcopy writes this time into the PE headers of what it strips, rather than the time it runs.
export SOURCE_DATE_EPOCH=$epoch
name=$(basename "$stage")
version=${name#qelview-}
version=${version%-win64}
parent=$(dirname "$stage")
symbols=$parent/$name-symbols
mkdir -p "$dist" "$work"
dist=$(realpath "$dist") work=$(realpath "$work")
rm -rf "$symbols"
rm -f "$dist/$name.zip" "$dist/$name-symbols.zip" "$dist/qelview-$version-setup.exe" \
  "$dist/SHA256SUMS"

# Exes keep no symbols at all; DLLs keep what their relocations need.
while IFS= read -r -d '' file; do
  relative=${file#"$stage"/}
  strip_mode=--strip-all
  case $file in *.dll | *.DLL) strip_mode=--strip-unneeded ;; esac
  if x86_64-w64-mingw32-objdump -h "$file" | grep -q ' \.debug_'; then
    mkdir -p "$symbols/$(dirname "$relative")"
    x86_64-w64-mingw32-objcopy --only-keep-debug "$file" "$symbols/$relative.debug"
    x86_64-w64-mingw32-objcopy "$strip_mode" --add-gnu-debuglink="$symbols/$relative.debug" "$file"
  else
    x86_64-w64-mingw32-objcopy "$strip_mode" "$file"
  fi
done < <(find "$stage" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0 | LC_ALL=C sort -z)

# zip FOLDER ZIP: the folder below $parent, entries sorted, times in UTC (zip writes local times).
zip_folder() {
  (
    cd "$parent"
    find "$1" -print0 | xargs -0 touch -h -d "@$epoch"
    chmod -R u=rwX,go=rX "$1"
    find "$1" -type f | LC_ALL=C sort | TZ=UTC zip -q -X -D -@ "$2"
  )
}
zip_folder "$name" "$dist/$name.zip"
if [ -d "$symbols" ]; then
  zip_folder "$name-symbols" "$dist/$name-symbols.zip"
fi

# What the installer installs, folder by folder; the uninstaller removes exactly that: each file,
# then each folder, deepest first.
(
  cd "$stage"
  find . -type d | LC_ALL=C sort | while IFS= read -r folder; do
    folder=${folder#.}
    echo "  SetOutPath \"\$INSTDIR${folder//\//\\}\""
    find ".$folder" -mindepth 1 -maxdepth 1 -type f | LC_ALL=C sort |
      while IFS= read -r file; do echo "  File \"$stage/${file#./}\""; done
  done
) >"$work/install-files.nsh"
(
  cd "$stage"
  find . -type f | LC_ALL=C sort | sed 's|^\./||; s|/|\\|g; s|.*|  Delete "$INSTDIR\\&"|'
  find . -mindepth 1 -type d | LC_ALL=C sort -r | sed 's|^\./||; s|/|\\|g; s|.*|  RMDir "$INSTDIR\\&"|'
) >"$work/uninstall-files.nsh"
makensis -V2 -DSTAGE="$stage" -DINSTALL_FILES="$work/install-files.nsh" \
  -DUNINSTALL_FILES="$work/uninstall-files.nsh" -DOUTFILE="$dist/qelview-$version-setup.exe" \
  "$nsi" >"$work/makensis.log"

(cd "$dist" && sha256sum -- *.zip *.exe >SHA256SUMS)
