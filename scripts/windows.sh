#!/usr/bin/env bash
# Builds QEL Viewer for 64-bit Windows on Debian 12 and tests it under Wine: installs what it needs
# (apt-get), builds Qt for Windows from Debian's own source once (scripts/build-qt-windows.sh,
# cached outside the checkout), cross-builds QELView.exe, qeloutline.exe and the tests that port
# (preset `windows`, warnings as errors), runs them under Wine in a private Wine prefix, and leaves
# the zip and the installer in build/windows/dist/.
#
#   scripts/windows.sh
#
# qeloutline.exe is compared byte for byte with the Linux build's qeloutline: build/ci's when it
# is there (scripts/test.sh builds it first), else build/release's, built when missing.
# Wine is not Windows: what passes here passed under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
started=$SECONDS

source scripts/packages.sh
packages=(cmake ninja-build g++ g++-mingw-w64-x86-64-posix googletest wine wine64 nsis zip unzip
  xvfb xdotool imagemagick librsvg2-bin qt6-base-dev bsdutils)
install_packages "${packages[@]}"

# The Linux qeloutline to compare with.
linux_qeloutline=$root/build/ci/src/cli/qeloutline
if [ ! -x "$linux_qeloutline" ]; then
  linux_qeloutline=$root/build/release/src/cli/qeloutline
  if [ ! -x "$linux_qeloutline" ]; then
    cmake --preset release >/dev/null
    cmake --build --preset release --target qeloutline
  fi
fi

qt_started=$SECONDS
qt_prefix=$(scripts/build-qt-windows.sh | tail -n 1)
echo "windows.sh: Qt for Windows in $qt_prefix ($((SECONDS - qt_started)) s)"

build=$root/build/windows
rm -rf "$build"
mkdir -p "$build"
export WINEPREFIX=$build/wine WINEDEBUG=-all
# Wine maps Windows names to the Unix file system's bytes through the locale: without a UTF-8 one
# (a bare minimal system sets none) names such as café.QEL cannot be made or opened.
export LC_ALL=C.UTF-8
# A server that stays up until the end, so that every program after the first starts at once;
# Wine's first start then makes the prefix.
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
wineboot -i >"$build/wineboot.log" 2>&1

cmake --preset windows -DQEL_LINUX_QELOUTLINE="$linux_qeloutline" -DQEL_BUILD_VIEWER=ON \
  -DCMAKE_TOOLCHAIN_FILE="$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >"$build/configure.log"
cmake --build --preset windows
ctest --preset windows

# The folder that runs where it is unpacked, its zip, and the installer made from it, the same
# bytes from the same commit: every time in them is the commit's (or, in a source tarball without
# git, the date of the changelog's release entry), as SOURCE_DATE_EPOCH gives it when set.
version=$(sed -n 's/^project(QELViewer VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(scripts/source-date-epoch.sh)}
dist=$build/dist
stage=$build/stage/qelview-$version-win64
cmake --install "$build" --prefix "$stage" >"$build/install.log"
packaging/windows/make-dist.sh "$stage" "$dist" "$build/qelview.nsi" "$build/installer" \
  "$SOURCE_DATE_EPOCH"
tests/windows/dist_test.sh "$dist" "$SOURCE_DATE_EPOCH"
tests/windows/installer_test.sh "$dist/qelview-$version-setup.exe" "$linux_qeloutline"
tests/windows/window_test.sh "$stage/QELView.exe" "$build/window"

echo "windows.sh: done in $((SECONDS - started)) s; in $dist:"
ls -l "$dist"
cat "$dist/SHA256SUMS"
