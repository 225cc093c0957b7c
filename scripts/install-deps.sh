#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, on Debian 12 from a
# minimal system up. Idempotent: apt-get is only asked when something is missing (packages.sh).
# Runs as root (or through sudo when it is there).
set -euo pipefail

packages=(
  # Build: compilers (clang and its runtime for the fuzzers), CMake, Ninja, the format check.
  cmake ninja-build g++ clang libclang-rt-14-dev clang-format
  # Libraries, the fonts the window asks for, and Qt's SVG plugins, which draw the window's icon
  # at every size.
  libgtest-dev qt6-base-dev libgl-dev fonts-liberation fonts-dejavu-core libqt6svg6
  # Test and benchmark tools: memcheck, the ctest listing reader, a virtual X server for the
  # screenshot script and the accessibility test, with the accessibility bus, a D-Bus session
  # and the screen readers' Python binding.
  valgrind jq xvfb xdotool at-spi2-core dbus-daemon python3-pyatspi
  # Packaging: the icon renderer, the launcher and metainfo validators, dpkg-shlibdeps and
  # dpkg-buildflags (dpkg-dev, which needs `file`), the man-page renderer, Debian's package
  # checker, and the MIME database tools that the packaging tests query (xdg-mime asks
  # `mimetype`, from libfile-mimeinfo-perl, for a file's type).
  librsvg2-bin imagemagick desktop-file-utils appstream dpkg-dev file groff-base lintian
  shared-mime-info xdg-utils libfile-mimeinfo-perl
)

source "$(dirname "$0")/packages.sh"
install_packages "${packages[@]}"
