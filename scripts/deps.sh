#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing Brixel need.
# Does nothing when every package is present already.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  clang-16 libclang-rt-16-dev
  libgtest-dev libgmock-dev
  nettle-dev
  libsdl2-dev libfreetype-dev libfontconfig-dev fonts-liberation
  libcairo2-dev fonts-dejavu-core fonts-urw-base35
  xvfb xdotool imagemagick openbox x11-utils
  dpkg-dev file lintian desktop-file-utils appstream
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
