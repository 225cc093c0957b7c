#!/usr/bin/env bash
# Builds Qt 6 for 64-bit Windows (MinGW, shared libraries) from Debian's own qt6-base source
# package, the same version as the machine's Qt, and installs it into a cache folder outside the
# checkout. A prefix that is already there for the same version and configure line is reused.
# Prints the prefix on its last line of stdout.
#
#   scripts/build-qt-windows.sh            # cache below $QEL_CACHE_DIR (default /var/cache/qelview)
#
# Only Debian's archive is used: a deb-src entry is derived from the machine's own apt sources.
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD

cache_root=${QEL_CACHE_DIR:-/var/cache/qelview}
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

source scripts/packages.sh
packages=(dpkg-dev g++-mingw-w64-x86-64-posix cmake ninja-build perl qt6-base-dev qt6-base-dev-tools)
install_packages "${packages[@]}"

version=$(dpkg-query -W -f='${Version}' qt6-base-dev)

# Only what the viewer and its tests use: Core, Gui, Widgets, Test, the windows and offscreen
# platform plugins and the Windows styles. Debian strips wintab, so no tablet events.
configure_options=(
  -release -shared -nomake examples -nomake tests
  -no-opengl -no-dbus -no-icu -no-feature-sql -no-feature-network -no-feature-printsupport
  -no-feature-concurrent -no-feature-xml -no-feature-tabletevent
  -qt-pcre -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz
)
key=$(printf '%s\n' "$version" "${configure_options[@]}" "$(cat cmake/mingw-w64-x86_64.cmake)" |
  sha256sum | cut -c1-12)
prefix="$cache_root/qt6-base-${version//[^A-Za-z0-9.+-]/_}-mingw64-$key"

if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work="$cache_root/work-$key"
"${sudo[@]}" mkdir -p "$cache_root"
"${sudo[@]}" chown "$(id -u):$(id -g)" "$cache_root"
rm -rf "$work" "$prefix"
mkdir -p "$work"

# A deb-src entry beside each deb entry of the machine's own sources (deb822 and one-line
# forms), in a list of our own that is removed again afterwards.
src_list=/etc/apt/sources.list.d/qelview-deb-src.sources
cleanup() { "${sudo[@]}" rm -f "$src_list" /etc/apt/sources.list.d/qelview-deb-src.list; }
trap cleanup EXIT
{
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$src_list" ] || continue
    sed -e 's/^Types:.*/Types: deb-src/' "$f"
    echo
  done
} | "${sudo[@]}" tee "$src_list" >/dev/null
if [ -f /etc/apt/sources.list ]; then
  grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
    "${sudo[@]}" tee /etc/apt/sources.list.d/qelview-deb-src.list >/dev/null || true
fi
"${sudo[@]}" apt-get update -qq
(cd "$work" && apt-get source -qq --only-source "qt6-base=$version" >/dev/null)
cleanup
"${sudo[@]}" apt-get update -qq

srcdir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
mkdir -p "$work/build"
cd "$work/build"
"$srcdir/configure" -prefix "$prefix" -xplatform win32-g++ -qt-host-path /usr \
  "${configure_options[@]}" -- \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >"$work/configure.log" 2>&1 ||
  { tail -n 40 "$work/configure.log" >&2; exit 1; }
cmake --build . --parallel "$(nproc)" >"$work/build.log" 2>&1 ||
  { tail -n 60 "$work/build.log" >&2; exit 1; }
cmake --install . >"$work/install.log" 2>&1 || { tail -n 40 "$work/install.log" >&2; exit 1; }

# Where the matching source is, for the licence notes the installer carries.
printf 'Debian source package qt6-base %s\nconfigure -xplatform win32-g++ %s\n' \
  "$version" "${configure_options[*]}" >"$prefix/SOURCE.txt"
cd "$here"
rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
