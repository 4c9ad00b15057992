#!/usr/bin/env bash
# Builds the libraries the Windows build links, static, from Debian
# bookworm's source packages, into one prefix. The machine's apt lists stay
# untouched: the source list, apt state and downloads are our own.
#
# Usage: build-deps.sh [CACHE_ROOT]   (default /var/cache/zel-windows-deps)
# Prints the prefix on its last line. The prefix is kept under a key of
# this script, the toolchain, the cross file and the source versions, so a
# warm cache rebuilds nothing.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)
cache_root=${1:-${ZEL_WINDOWS_DEPS_CACHE:-/var/cache/zel-windows-deps}}
jobs=${JOBS:-$(nproc)}
triplet=x86_64-w64-mingw32
cc=$triplet-gcc-posix
toolchain_file=$source_root/cmake/mingw64.cmake
packages=(libpng1.6 libjpeg-turbo expat tiff giflib)

for tool in "$cc" $triplet-g++-posix nasm dpkg-source apt-get cmake make; do
  command -v "$tool" >/dev/null || { echo "build-deps: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
[ -f /usr/$triplet/lib/libz.a ] || { echo "build-deps: libz-mingw-w64-dev is missing" >&2; exit 1; }

apt_dir=$cache_root/apt
mkdir -p "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial"
echo "deb-src http://deb.debian.org/debian bookworm main" > "$apt_dir/sources.list"
apt_opts=(-o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o Dir::State="$apt_dir/state" -o Dir::Cache="$apt_dir/cache"
  -o Dir::State::status=/var/lib/dpkg/status -o APT::Sandbox::User=root)

# The index is fetched once; a cache with an index never asks the network.
if ! ls "$apt_dir"/state/lists/*Sources >/dev/null 2>&1; then
  apt-get "${apt_opts[@]}" -qq update >&2
fi
versions=""
for p in "${packages[@]}"; do
  v=$(apt-cache "${apt_opts[@]}" showsrc "$p/bookworm" 2>/dev/null | awk '/^Version:/{print $2; exit}')
  [ -n "$v" ] || v=$(apt-cache "${apt_opts[@]}" showsrc "$p" | awk '/^Version:/{print $2; exit}')
  [ -n "$v" ] || { echo "build-deps: no source package $p" >&2; exit 1; }
  versions+="$p=$v "
done

key=$( { cat "$0" "$toolchain_file"; "$cc" --version | head -1; nasm -v;
         dpkg-query -W -f='${Version}' libz-mingw-w64-dev; echo "$versions"; } | sha256sum | cut -c1-16)
prefix=$cache_root/$key
if [ -f "$prefix/.complete" ]; then
  echo "build-deps: cached $prefix" >&2
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d "$cache_root/build.XXXXXX")
trap 'rm -rf "$work"' EXIT
rm -rf "$prefix"
mkdir -p "$prefix/include" "$prefix/lib"
cd "$work"
for p in "${packages[@]}"; do
  apt-get "${apt_opts[@]}" -qq source --download-only "$p/bookworm" >/dev/null
done
for dsc in *.dsc; do
  dpkg-source --no-check -x "$dsc" >/dev/null
done

cmake_static() {  # source dir, build dir, extra options...
  local src=$1 bld=$2
  shift 2
  cmake -S "$src" -B "$bld" -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" -DZEL_WINDOWS_DEPS="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POSITION_INDEPENDENT_CODE=OFF -Wno-dev "$@" >/dev/null
}

# zlib: the toolchain's own static libz.a.
cp /usr/$triplet/include/zlib.h /usr/$triplet/include/zconf.h "$prefix/include/"
cp /usr/$triplet/lib/libz.a "$prefix/lib/"

# The libraries do not depend on one another except tiff, so the first
# four build side by side.
(
  cmake_static libpng1.6-*/ png-build -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF \
    -DPNG_TESTS=OFF -DPNG_FRAMEWORK=OFF -DZLIB_ROOT="$prefix" -DSKIP_INSTALL_EXECUTABLES=ON \
    -DSKIP_INSTALL_FILES=ON
  cmake --build png-build -j "$jobs" --target png_static >/dev/null
  cp libpng1.6-*/png.h libpng1.6-*/pngconf.h png-build/pnglibconf.h "$prefix/include/"
  cp png-build/libpng16.a "$prefix/lib/libpng16.a"
  cp "$prefix/lib/libpng16.a" "$prefix/lib/libpng.a"
) > png.log 2>&1 &
png_job=$!
(
  cmake_static libjpeg-turbo-*/ jpeg-build -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON -DWITH_SIMD=ON -DCMAKE_ASM_NASM_COMPILER=nasm
  cmake --build jpeg-build -j "$jobs" --target jpeg-static >/dev/null
  cp libjpeg-turbo-*/jpeglib.h libjpeg-turbo-*/jmorecfg.h libjpeg-turbo-*/jerror.h \
    jpeg-build/jconfig.h "$prefix/include/"
  cp jpeg-build/libjpeg.a "$prefix/lib/libjpeg.a"
) > jpeg.log 2>&1 &
jpeg_job=$!
(
  src=$(echo expat-*/)
  [ -d "$src/expat" ] && src=$src/expat
  # Debian's backport tests "#if XML_DTD == 1", which a bare cmakedefine
  # leaves empty.
  sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$src/expat_config.h.cmake"
  cmake_static "$src" expat-build -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF \
    -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF \
    -DEXPAT_BUILD_FUZZERS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF -DEXPAT_MSVC_STATIC_CRT=OFF
  cmake --build expat-build -j "$jobs" >/dev/null
  cmake --install expat-build >/dev/null
) > expat.log 2>&1 &
expat_job=$!
(
  cd giflib-*/
  make -j "$jobs" CC="$cc" AR=$triplet-ar CFLAGS="-O2 -Wall" libgif.a >/dev/null
  cp gif_lib.h "$prefix/include/"
  cp libgif.a "$prefix/lib/"
) > gif.log 2>&1 &
gif_job=$!

failed=0
for j in png:$png_job jpeg:$jpeg_job expat:$expat_job gif:$gif_job; do
  if ! wait "${j#*:}"; then
    echo "build-deps: ${j%%:*} failed:" >&2
    tail -30 "${j%%:*}.log" >&2
    failed=1
  fi
done
[ $failed = 0 ] || exit 1

# tiff: zlib and jpeg only, the library alone.
if ! (
  cmake_static tiff-*/ tiff-build -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF \
    -Dtiff-docs=OFF -Dtiff-deprecated=OFF -Dcxx=OFF -Dzlib=ON -Djpeg=ON -Dold-jpeg=OFF -Djbig=OFF \
    -Dlerc=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Dlibdeflate=OFF -Dpixarlog=ON \
    -DZLIB_ROOT="$prefix" -DJPEG_INCLUDE_DIR="$prefix/include" -DJPEG_LIBRARY="$prefix/lib/libjpeg.a"
  cmake --build tiff-build -j "$jobs" --target tiff >/dev/null
  cp tiff-*/libtiff/tiff.h tiff-*/libtiff/tiffio.h tiff-*/libtiff/tiffvers.h \
    tiff-build/libtiff/tiffconf.h "$prefix/include/"
  cp tiff-build/libtiff/libtiff.a "$prefix/lib/"
) > tiff.log 2>&1; then
  echo "build-deps: tiff failed:" >&2
  tail -30 tiff.log >&2
  exit 1
fi

echo "$versions" > "$prefix/.complete"
echo "build-deps: built $prefix" >&2
echo "$prefix"
