#!/usr/bin/env bash
# Builds the static libjpeg-turbo that Folvane.exe links, from Debian's source package,
# into BUILD_ROOT/third_party/libjpeg-turbo. Usage: scripts/build-libjpeg-turbo.sh BUILD_ROOT
#
# apt-get fetches the source through a source list of its own under BUILD_ROOT, so the
# machine's apt configuration stays as it is; apt still checks the signed index and the
# hashes of every file. dpkg-source unpacks it with Debian's patches applied. Does nothing
# when the library is already installed.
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
apt_root="$third_party/apt"
sources="$third_party/sources"
mkdir -p "$apt_root/lists/partial" "$apt_root/cache/archives/partial" "$apt_root/sources.list.d" "$sources"
# The security suite too: apt-get source takes the newest version, so a fresh build picks
# up Debian's security fixes of the library.
cat >"$apt_root/sources.list" <<'EOF'
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
EOF
apt_options=(
  -o "Dir::Etc::SourceList=$apt_root/sources.list"
  -o "Dir::Etc::SourceParts=$apt_root/sources.list.d"
  -o "Dir::State::Lists=$apt_root/lists"
  -o "Dir::Cache=$apt_root/cache"
)
# apt drops to its own user for downloads, which may not write into the build folder.
[[ $(id -u) -ne 0 ]] || apt_options+=(-o "APT::Sandbox::User=root")

echo "libjpeg-turbo: fetching Debian's source package"
apt-get "${apt_options[@]}" update -qq
rm -rf "$sources"
mkdir -p "$sources"
(cd "$sources" && apt-get "${apt_options[@]}" source --download-only -qq libjpeg-turbo)
dsc=$(ls "$sources"/libjpeg-turbo_*.dsc)
# The .dsc's own signature needs Debian's developer keyring, which apt's signed index
# and hashes stand in for; dpkg-source still checks the hashes of the parts.
dpkg-source -x "$dsc" "$sources/libjpeg-turbo" >"$sources/unpack.log" 2>&1 || {
  cat "$sources/unpack.log" >&2
  exit 1
}

echo "libjpeg-turbo: cross-compiling $(basename "$dsc" .dsc)"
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
basename "$dsc" .dsc >"$stamp"
echo "libjpeg-turbo: installed in $prefix ($(($(date +%s) - started)) s)"
