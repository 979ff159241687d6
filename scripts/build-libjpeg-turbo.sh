#!/usr/bin/env bash
# Builds the static libjpeg-turbo that Folvane.exe links, from Debian's source package
# (fetched and unpacked by scripts/debian-source.sh), into BUILD_ROOT/third_party/libjpeg-turbo.
# Usage: scripts/build-libjpeg-turbo.sh BUILD_ROOT. Does nothing when the library is
# already installed.
set -euo pipefail

[[ $# -eq 1 ]] || {
  echo "usage: $0 BUILD_ROOT" >&2
  exit 2
}
build_root=$(realpath -m "$1")
repository=$(cd "$(dirname "$0")/.." && pwd)
third_party="$build_root/third_party"
prefix="$third_party/libjpeg-turbo"
stamp="$prefix/installed"

[[ -f "$stamp" ]] && exit 0

started=$(date +%s)
sources="$third_party/sources"
mkdir -p "$sources"
# shellcheck source=scripts/debian-source.sh
source "$(dirname "$0")/debian-source.sh"
echo "libjpeg-turbo: fetching Debian's source package"
version=$(fetch_debian_source "$third_party" libjpeg-turbo "$sources/libjpeg-turbo")

echo "libjpeg-turbo: cross-compiling $version"
rm -rf "$sources/build" "$prefix"
cmake -S "$sources/libjpeg-turbo" -B "$sources/build" -G "Unix Makefiles" \
  -DCMAKE_TOOLCHAIN_FILE="$repository/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_ASM_NASM_COMPILER=nasm \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
  -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON \
  -DWITH_JPEG8=OFF >"$sources/configure.log" || {
  cat "$sources/configure.log" >&2
  exit 1
}
cmake --build "$sources/build" -j "$(nproc)" --target jpeg-static >"$sources/build.log" 2>&1 || {
  tail -40 "$sources/build.log" >&2
  exit 1
}
# Only the library and its four public headers: the install rules would also want the
# command-line tools, which are not built here.
mkdir -p "$prefix/lib" "$prefix/include"
cp "$sources/build/libjpeg.a" "$prefix/lib/"
cp "$sources/build/jconfig.h" "$sources/libjpeg-turbo/jerror.h" "$sources/libjpeg-turbo/jmorecfg.h" \
  "$sources/libjpeg-turbo/jpeglib.h" "$prefix/include/"
echo "$version" >"$stamp"
echo "libjpeg-turbo: installed in $prefix ($(($(date +%s) - started)) s)"
