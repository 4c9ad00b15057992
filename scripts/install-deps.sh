#!/usr/bin/env bash
# Installs, idempotently, every Debian package that the build, the tests,
# the benchmarks and the fuzz targets need. Run as root on Debian 12.
# With --build-only, only what building the tools needs (for `make run`).
set -euo pipefail

build_only=0
[ "${1:-}" = "--build-only" ] && build_only=1

build_packages=(
  build-essential cmake make pkg-config
  zlib1g-dev libexpat1-dev libpng-dev libjpeg62-turbo-dev libtiff-dev
  libgeotiff-dev libgif-dev uuid-dev
)

packages=(
  # toolchain
  build-essential cmake make pkg-config clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev
  # libraries the system calls
  zlib1g-dev libexpat1-dev libpng-dev libjpeg62-turbo-dev libtiff-dev
  libgeotiff-dev libgif-dev uuid-dev
  # independent tools the tests compare against
  python3 python3-pil unzip zip imagemagick pngcheck netpbm libtiff-tools
  geotiff-bin libjpeg-turbo-progs gifsicle giflib-tools bubblewrap
  shared-mime-info locales
  # the KDE thumbnail plugin, and the thumbnail worker its tests run it in
  libkf5kio-dev extra-cmake-modules qtbase5-dev kio-extras
  # the desktops' thumbnailer services the tests hand our entry to
  dbus-daemon tumbler python3-gi gir1.2-gnomedesktop-3.0
  # mail hand-off, print-command lookup and desktop entries of the file-manager actions
  xdg-utils cups-filters desktop-file-utils
  # the printer route's commands (lpstat, lpoptions, lp); its tests use stubs
  cups-client
  # peers of the benchmarks
  libvips-tools libgdk-pixbuf2.0-bin hyperfine
  # the Debian package, its man pages and completion, and their checks
  lintian xdg-utils libfile-mimeinfo-perl bash-completion man-db dpkg-dev
  # world files and georeferencing compared with GDAL; script for a terminal
  gdal-bin bsdutils
  # the Windows build: cross toolchain, dependency sources, Wine to run tests
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev nasm mingw-w64-tools libwine-dev
  wine wine64 dpkg-dev
)

if [ $build_only -eq 1 ]; then
  packages=("${build_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

[ $build_only -eq 1 ] && exit 0

# A comma-decimal locale for the number-formatting tests.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  if [ "$(id -u)" -eq 0 ]; then
    sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
  fi
fi
