#!/usr/bin/env bash
# Fetches Debian's zlib source package, which carries minizip (contrib/minizip: ZIP and
# ZIP64, read and write), into BUILD_ROOT/third_party/zlib. CMake compiles it statically
# with each tree's own compiler (cmake/zlib.cmake): natively for the tests, fuzzers and
# benchmarks, with mingw into Folvane.exe, so every build links the same version.
# Usage: scripts/fetch-zlib.sh BUILD_ROOT. Does nothing when it is there already.
set -euo pipefail

[[ $# -eq 1 ]] || {
  echo "usage: $0 BUILD_ROOT" >&2
  exit 2
}
build_root=$(realpath -m "$1")
third_party="$build_root/third_party"
source_dir="$third_party/zlib"
stamp="$source_dir/fetched"

[[ -f "$stamp" ]] && exit 0

# shellcheck source=scripts/debian-source.sh
source "$(dirname "$0")/debian-source.sh"
echo "zlib: fetching Debian's source package"
version=$(fetch_debian_source "$third_party" zlib "$source_dir")
for part in zlib.h contrib/minizip/zip.c contrib/minizip/unzip.c contrib/minizip/ioapi.c; do
  [[ -f "$source_dir/$part" ]] || {
    echo "zlib: $version has no $part" >&2
    exit 1
  }
done
echo "$version" >"$stamp"
echo "zlib: $version in $source_dir"
