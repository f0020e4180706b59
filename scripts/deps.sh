#!/usr/bin/env bash
# Installs the Debian packages that Brixel needs. Does nothing when every
# package is present already.
#   scripts/deps.sh play    building and playing the game
#   scripts/deps.sh web     building the web site and testing it in a
#                           browser (with what playing needs, for the art)
#   scripts/deps.sh         everything the tests need too: test libraries,
#                           the X tools of the end-to-end tests, packaging
#                           checks, the Windows cross compilers and wine, and
#                           clang 16 for the sanitizer and fuzz builds
#                           (and llvm-symbolizer for their reports),
#                           emscripten and chromium for the web build
set -euo pipefail

play=(
  g++ cmake ninja-build pkg-config
  libsdl2-dev libfreetype-dev libfontconfig-dev fonts-liberation
  libcairo2-dev fonts-dejavu-core fonts-urw-base35
)
tests=(
  libgtest-dev libgmock-dev nettle-dev
  xvfb xdotool xclip imagemagick openbox x11-utils
  dpkg-dev file lintian desktop-file-utils appstream
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64
  clang-16 libclang-rt-16-dev llvm
)

web=(
  emscripten chromium libgtest-dev
)

packages=("${play[@]}")
case "${1:-}" in
  play) ;;
  web) packages+=("${web[@]}") ;;
  *) packages+=("${tests[@]}" "${web[@]}") ;;
esac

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
