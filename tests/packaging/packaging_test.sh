#!/usr/bin/env bash
# Checks of the desktop integration and the Debian package, with the tools a distribution uses.
# usage: packaging_test.sh CHECK BUILD_DIR SOURCE_DIR WITH_VIEWER(0|1)
#   desktop    the launcher passes desktop-file-validate, opens a file (%f) and names the file type
#   metainfo   the AppStream metainfo passes appstreamcli validate --pedantic and names the licence
#   manpage    the man pages render without groff warnings and document what they must
#   icons      the 16 and 32 px icons kept in assets/icons are renderings of the one SVG
#   install    cmake --install into a fresh prefix holds exactly the expected files, none of which
#              points at a placeholder address
#   mime       in such a prefix, with its MIME and desktop databases built, xdg-mime gives a .QEL
#              file (in any case) the settings type and the type the viewer's launcher
#   deb        cpack builds qelview_*.deb whose contents, Depends and Recommends are as expected
#   lintian    Debian's lintian finds no error and no warning in that package
set -euo pipefail

check=$1 build=$2 source=$3 with_viewer=$4
app_id=org.qelviewer.qelview
mime_type=application/x-qel-settings
cmake=${CMAKE_COMMAND:-cmake}
cpack=${CPACK_COMMAND:-cpack}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Paths below the install prefix, sorted as `sort` sorts them.
expected_files() {
  {
    echo bin/qeloutline
    echo share/man/man1/qeloutline.1.gz
    echo share/doc/qelview/copyright
    echo share/doc/qelview/changelog.gz
    if [ "$with_viewer" = 1 ]; then
      echo bin/qelview
      echo share/man/man1/qelview.1.gz
      echo "share/applications/$app_id.desktop"
      echo "share/metainfo/$app_id.metainfo.xml"
      echo "share/mime/packages/$app_id.xml"
      for size in 16 32 48 256; do
        echo "share/icons/hicolor/${size}x${size}/apps/$app_id.png"
      done
      echo "share/icons/hicolor/scalable/apps/$app_id.svg"
    fi
  } | LC_ALL=C sort
}

# "WIDTHxHEIGHT" from a PNG's IHDR chunk.
png_size() {
  local b
  read -r -a b < <(od -An -v -tu1 -j16 -N8 "$1")
  [ ${#b[@]} -eq 8 ] || fail "$1: not a PNG"
  echo "$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]))x$(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))"
}

# The value of KEY in a .desktop file's main group.
desktop_value() {
  sed -n "s/^$2=//p" "$1" | head -n 1
}

check_desktop() {
  local file="$build/packaging/$app_id.desktop" out
  out=$(desktop-file-validate "$file" 2>&1) || fail "desktop-file-validate: $out"
  # Hints are suggestions; errors and warnings are faults.
  if grep -E ': (error|warning):' <<<"$out"; then
    fail "desktop-file-validate reported the lines above"
  fi
  [ "$(desktop_value "$file" Name)" = "QEL Viewer" ] || fail "Name is not \"QEL Viewer\""
  # %f: a file manager passes the one file to open ("Open with", a double click).
  [ "$(desktop_value "$file" Exec)" = "qelview %f" ] || fail "Exec is not \"qelview %f\""
  [ "$(desktop_value "$file" MimeType)" = "$mime_type;" ] || fail "MimeType is not $mime_type;"
  [ "$(desktop_value "$file" Icon)" = "$app_id" ] || fail "Icon is not $app_id"
  [ -n "$(desktop_value "$file" Comment)" ] || fail "no Comment"
  grep -Eq '^Categories=(.*;)?Utility;' "$file" || fail "not in the Utility category"
}

check_metainfo() {
  local file="$build/packaging/$app_id.metainfo.xml"
  appstreamcli validate --pedantic --no-net "$file" || fail "appstreamcli validate --pedantic"
  grep -q "<id>$app_id</id>" "$file" || fail "component id is not $app_id"
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$file" ||
    fail "launchable is not $app_id.desktop"
  grep -q '<project_license>MIT</project_license>' "$file" || fail "project_license is not MIT"
  grep -q "<mediatype>$mime_type</mediatype>" "$file" || fail "does not provide $mime_type"
}

# Fails unless groff renders the man page $1 without a warning and it has the sections $2...
check_page_renders() {
  local page=$1 warnings section
  shift
  warnings=$(groff -man -ww -z -Tutf8 "$page" 2>&1)
  [ -z "$warnings" ] || fail "groff $page: $warnings"
  for section in NAME SYNOPSIS "$@"; do
    grep -Fxq ".SH $section" "$page" || fail "$page has no $section section"
  done
}

# Fails unless the man page $1 documents each option named in $2 (one a line) with .B or .BR.
check_page_documents_options() {
  local page=$1 option escaped
  [ -n "$2" ] || fail "no options to look for in $page"
  for option in $2; do
    escaped=${option//-/\\-}
    grep -Fxq ".B $escaped" "$page" || grep -Fq ".BR $escaped " "$page" ||
      fail "$page does not document $option"
  done
}

check_manpage() {
  local pages="$build/packaging" qeloutline="$build/src/cli/qeloutline"
  check_page_renders "$pages/qeloutline.1" OPTIONS 'EXIT STATUS' 'SEE ALSO'
  check_page_documents_options "$pages/qeloutline.1" "$("$qeloutline" --help | grep -Eo -- '--[a-z0-9-]+' | sort -u)"
  # Installed compressed, exactly as the text (gzip -9n: no name, no time stamp).
  local page
  for page in qeloutline $([ "$with_viewer" = 1 ] && echo qelview); do
    cmp -s <(gzip -dc "$pages/$page.1.gz") "$pages/$page.1" || fail "$page.1.gz is not $page.1"
    [ "$(od -An -tu1 -j4 -N4 "$pages/$page.1.gz" | tr -d ' ')" = 0000 ] ||
      fail "$page.1.gz carries a time stamp"
  done
  grep -Fq '.BR qelview (1)' "$pages/qeloutline.1" || fail "qeloutline.1 does not refer to qelview(1)"

  [ "$with_viewer" = 1 ] || return 0
  local viewer="$pages/qelview.1"
  check_page_renders "$viewer" 'MENUS AND KEYS' OPTIONS DESKTOP 'EXIT STATUS' FILES 'SEE ALSO'
  check_page_documents_options "$viewer" "$(printf '%s\n' --help --version)"
  grep -Fq '.BR qeloutline (1)' "$viewer" || fail "qelview.1 does not refer to qeloutline(1)"
  # The menus with their keys, the argument, and the ways in from the desktop.
  local text
  text=$(groff -man -Tutf8 -P-cbou "$viewer" 2>/dev/null | tr -s ' \n' ' ')
  for phrase in 'File, Open (F3)' 'File, Exit (Alt+X)' 'Edit, Copy to Clipboard' 'Help, Help (F1)' \
    'Help, About' 'qelview [QT-OPTION...] [FILE]' 'qelview [QT-OPTION...] OLD NEW' 'Compare With...' \
    'Alt+Down' 'Open with' 'Dropping exactly one local file' 'dropping two local files compares' \
    "$mime_type" "/usr/share/mime/packages/$app_id.xml"; do
    grep -Fq -- "$phrase" <<<"$text" || fail "qelview.1 does not say \"$phrase\""
  done
}

check_icons() {
  local svg="$source/assets/icons/qelview.svg" size different
  for size in 16 32; do
    rsvg-convert --width "$size" --height "$size" --output "$work/$size.png" "$svg"
    # compare prints the number of pixels that differ by more than the fuzz.
    different=$(compare -metric AE -fuzz 2% "$source/assets/icons/qelview-$size.png" \
      "$work/$size.png" null: 2>&1) || true
    [ "$different" = 0 ] ||
      fail "assets/icons/qelview-$size.png is not a rendering of qelview.svg ($different pixels differ; run assets/icons/render.sh)"
  done
}

check_install() {
  local prefix="$work/prefix" actual
  "$cmake" --install "$build" --prefix "$prefix" >/dev/null
  actual=$(cd "$prefix" && find . -type f -printf '%P\n' | LC_ALL=C sort)
  diff -u <(expected_files) <(echo "$actual") || fail "installed files differ from the list (- expected, + installed)"

  for program in qeloutline $([ "$with_viewer" = 1 ] && echo qelview); do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
  done
  local version
  version=$("$prefix/bin/qeloutline" --version) || fail "the installed qeloutline does not run"
  grep -Eq '^qeloutline [0-9]+\.[0-9]+\.[0-9]+$' <<<"$version" || fail "unexpected version line: $version"
  check_no_placeholder_address "$prefix"

  [ "$with_viewer" = 1 ] || return 0
  local png
  for size in 16 32 48 256; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    [ "$(png_size "$png")" = "${size}x${size}" ] || fail "$png is $(png_size "$png"), not ${size}x${size}"
  done
  local desktop="$prefix/share/applications/$app_id.desktop"
  local exec
  read -r exec _ <<<"$(desktop_value "$desktop" Exec)"
  [ -x "$prefix/bin/$exec" ] || fail "the launcher's program $exec is not installed"
  # The metainfo, the launcher it names and the icons, as a software centre sees them together.
  appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli validate-tree"
}

# Fails if a file below $1 (compressed ones read uncompressed) names an address on a domain
# reserved for examples in documentation, which looks real but never resolves. (The changelog's
# sign-off is the package maintainer, set by whoever publishes; unset, it is on .invalid.)
check_no_placeholder_address() {
  local file found=
  while IFS= read -r -d '' file; do
    if { case "$file" in *.gz) gzip -dc "$file" ;; *) cat "$file" ;; esac; } |
      grep -Eaiq '[a-z0-9-]\.example([^a-z0-9.-]|$)|(^|[^a-z0-9-])example\.(com|net|org)'; then
      echo "placeholder address in $file" >&2
      found=1
    fi
  done < <(find "$1" -type f -print0)
  [ -z "$found" ] || fail "installed files point at placeholder addresses"
}

# Builds the package into $work/out and prints its path.
build_deb() {
  "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack"; }
  local debs=("$work"/out/qelview_*.deb)
  if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "cpack made no single qelview_*.deb"
  fi
  echo "${debs[0]}"
}

check_deb() {
  local deb
  deb=$(build_deb)

  [ "$(dpkg-deb -f "$deb" Package)" = qelview ] || fail "Package is not qelview"
  local listed
  listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's#^\./usr/##' | LC_ALL=C sort)
  diff -u <(expected_files) <(echo "$listed") || fail "package contents differ from the list (- expected, + in the package)"

  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  for font in fonts-liberation fonts-dejavu-core; do
    grep -Eq "(^|, )$font(,|\$)" <<<"$depends" || fail "Depends lacks $font"
  done
  # Computed by dpkg-shlibdeps from the binaries, with version bounds.
  grep -Eq '(^|, )libc6 \(>= [0-9.]+\)' <<<"$depends" || fail "Depends lacks the computed libc6"
  if [ "$with_viewer" = 1 ]; then
    grep -Eq '(^|, )libqt6widgets6 \(>= [0-9.]+\)' <<<"$depends" ||
      fail "Depends lacks the computed libqt6widgets6"
    # Plugins Qt loads at run time, which dpkg-shlibdeps cannot find.
    local recommends
    recommends=$(dpkg-deb -f "$deb" Recommends)
    echo "Recommends: $recommends"
    for plugin in qt6-wayland libqt6svg6; do
      grep -Eq "(^|, )$plugin(,|\$)" <<<"$recommends" || fail "Recommends lacks $plugin"
    done
  fi
}

check_lintian() {
  local deb out
  deb=$(build_deb)
  # Info tags are hints; errors and warnings are faults. Pedantic and experimental tags are off,
  # as in Debian's own archive checks.
  out=$(lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" 2>&1) ||
    { echo "$out" >&2; fail "lintian reported errors or warnings"; }
  [ -z "$out" ] || echo "$out"
}

# The file type and the launcher as a desktop sees them, in a prefix of their own: the databases
# that Debian's triggers build on installation are built here by the same tools, and xdg-mime
# asks them with nothing of this machine's own settings in the way.
check_mime() {
  local prefix="$work/prefix" out
  "$cmake" --install "$build" --prefix "$prefix" >/dev/null
  # XDG_DATA_DIRS: the prefix is where the lookups below search, so no note that it is not.
  out=$(XDG_DATA_DIRS="$prefix/share" update-mime-database "$prefix/share/mime" 2>&1) || fail "update-mime-database: $out"
  [ -z "$out" ] || fail "update-mime-database: $out"
  out=$(update-desktop-database "$prefix/share/applications" 2>&1) || fail "update-desktop-database: $out"
  [ -z "$out" ] || fail "update-desktop-database: $out"
  grep -Fxq "$mime_type text/plain" "$prefix/share/mime/subclasses" ||
    fail "$mime_type is not a sub-class of text/plain"

  local home="$work/home" files="$work/files"
  mkdir -p "$home/data" "$home/config" "$files"
  # Only the prefix's databases, no desktop's own tools: xdg-mime's generic lookup.
  xdg() {
    env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
      HOME="$home" XDG_DATA_HOME="$home/data" XDG_DATA_DIRS="$prefix/share" \
      XDG_CONFIG_HOME="$home/config" XDG_CONFIG_DIRS="$home/config" xdg-mime "$@"
  }
  local name type
  # Every case of the extension, and a text file that is not one for comparison.
  for name in Device.QEL device.qel Device.Qel notes.txt; do
    printf '1:Setup\r\n2:Scale\r\n' >"$files/$name"
    type=$(xdg query filetype "$files/$name") || fail "xdg-mime query filetype $name failed"
    case "$name" in
      *.txt) [ "$type" = text/plain ] || fail "$name is $type, not text/plain" ;;
      *) [ "$type" = "$mime_type" ] || fail "$name is \"$type\", not $mime_type" ;;
    esac
  done
  local launcher
  launcher=$(xdg query default "$mime_type") || fail "xdg-mime query default failed"
  [ "$launcher" = "$app_id.desktop" ] || fail "$mime_type opens with \"$launcher\", not $app_id.desktop"
}

case "$check" in
  desktop) check_desktop ;;
  metainfo) check_metainfo ;;
  manpage) check_manpage ;;
  icons) check_icons ;;
  install) check_install ;;
  deb) check_deb ;;
  lintian) check_lintian ;;
  mime) check_mime ;;
  *) fail "unknown check $check" ;;
esac
echo "ok: $check"
