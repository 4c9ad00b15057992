#!/usr/bin/env bash
# Installs, idempotently, every Debian package that the build, the tests,
# the benchmarks and the fuzz targets need. Run as root on Debian 12.
set -euo pipefail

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
  # mail hand-off, print-command lookup and desktop entries of the file-manager actions
  xdg-utils cups-filters desktop-file-utils
  # the printer route's commands (lpstat, lpoptions, lp); its tests use stubs
  cups-client
  # peers of the benchmarks
  libvips-tools libgdk-pixbuf2.0-bin hyperfine
)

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

# A comma-decimal locale for the number-formatting tests.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  if [ "$(id -u)" -eq 0 ]; then
    sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
  fi
fi
