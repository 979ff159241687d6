#!/usr/bin/env bash
# Installs every Debian package that building, running and testing need and that is
# missing. Uses sudo only when not root; does nothing when all are present.
set -euo pipefail

packages=(
  make cmake g++ clang libclang-rt-14-dev clang-format python3
  googletest libbenchmark-dev libssl-dev
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  nasm dpkg-dev
  wine64 wine xvfb xauth
  fonts-wine fonts-wqy-microhei fonts-arphic-ukai
  imagemagick p7zip-full liblnk-utils
  unicode-data
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq "${missing[@]}"
