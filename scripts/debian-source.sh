#!/usr/bin/env bash
# Sourced by the scripts that build a maintained library from Debian's source package.
# fetch_debian_source THIRD_PARTY PACKAGE DESTINATION fetches the newest source of
# PACKAGE (the security suite included, so a fresh build picks up Debian's fixes) and
# unpacks it with Debian's patches applied into DESTINATION; it prints the version's
# name (PACKAGE_VERSION).
#
# apt-get fetches through a source list of its own under THIRD_PARTY, so the machine's
# apt configuration stays as it is; apt still checks the signed index and the hashes of
# every file.
fetch_debian_source() {
  local third_party=$1 package=$2 destination=$3
  local apt_root="$third_party/apt"
  local download="$destination.download"
  mkdir -p "$apt_root/lists/partial" "$apt_root/cache/archives/partial" "$apt_root/sources.list.d"
  cat >"$apt_root/sources.list" <<'LIST'
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
LIST
  local apt_options=(
    -o "Dir::Etc::SourceList=$apt_root/sources.list"
    -o "Dir::Etc::SourceParts=$apt_root/sources.list.d"
    -o "Dir::State::Lists=$apt_root/lists"
    -o "Dir::Cache=$apt_root/cache"
  )
  # apt drops to its own user for downloads, which may not write into the build folder.
  [[ $(id -u) -ne 0 ]] || apt_options+=(-o "APT::Sandbox::User=root")

  apt-get "${apt_options[@]}" update -qq >&2
  rm -rf "$download" "$destination"
  mkdir -p "$download"
  # A mirror that lacks the security suite's files falls back to the release's own.
  (cd "$download" && apt-get "${apt_options[@]}" source --download-only -qq "$package" >&2) ||
    (cd "$download" && rm -f ./* && echo "$package: the security suite's source is not there; taking bookworm's" >&2 &&
      apt-get "${apt_options[@]}" source --download-only -qq "$package/bookworm" >&2)
  local dsc
  dsc=$(ls "$download/${package}"_*.dsc)
  # The .dsc's own signature needs Debian's developer keyring, which apt's signed index
  # and hashes stand in for; dpkg-source still checks the hashes of the parts.
  dpkg-source -x "$dsc" "$destination" >"$download/unpack.log" 2>&1 || {
    cat "$download/unpack.log" >&2
    return 1
  }
  basename "$dsc" .dsc
}
