#!/usr/bin/env bash
# Installs what is missing, builds Brixel and runs every test.
#   scripts/test.sh          the optimised build, all tests, then the sanitizer builds
#   scripts/test.sh --quick  skip the sanitizer and fuzz builds
# End-to-end tests run the real program in a private X server (Xvfb) with a
# small window manager, so no display is needed and none is disturbed.
# Under CI (CI=true, as root) the .deb is also checked with lintian,
# installed, played, and removed again: that installs a system package, so
# elsewhere the packages are only built.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
[ "${1:-}" = "--quick" ] && quick=1

bash scripts/deps.sh

# A private X display for the end-to-end tests.
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 2048x1536x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
export DISPLAY=":$(head -n 1 "$display_file")"
rm -f "$display_file"
openbox >/dev/null 2>&1 &
wm_pid=$!
# Sounds go nowhere unless a test chooses an audio driver itself.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

jobs=$(nproc)
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$jobs"

# The packages (.deb and .tar.gz) from their own release configuration.
cmake --preset package >/dev/null
cmake --build --preset package -j "$jobs" --target package
if [ "${CI:-}" = "true" ]; then
  deb=$(ls build/package/brixel_*.deb)
  lintian --fail-on error "$deb"
  bash tests/e2e/install_package.sh "$deb"
fi

# Windows: both presets cross-built with mingw-w64 (art from the native
# artgen just built). The 64-bit test programs and the start-up smoke test
# run under wine in this X server, in a wine prefix of their own; the 32-bit
# build is the game and its ZIP only.
artgen="$PWD/build/dev/bin/artgen"
export WINEPREFIX="$PWD/build/win64/wine" WINEDEBUG=-all
# No prompts to install wine's .NET and browser engines, and no debugger
# holding a crashed program open: it fails at once instead.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
cmake --preset win64 -DBRIXEL_HOST_ARTGEN="$artgen" >/dev/null
cmake --build --preset win64 -j "$jobs"
wineboot --init >/dev/null 2>&1
ctest --preset win64 -j "$jobs"
cmake --preset win32 -DBRIXEL_HOST_ARTGEN="$artgen" >/dev/null
cmake --build --preset win32 -j "$jobs" --target package

if [ "$quick" -eq 0 ]; then
  # Loaders and the cipher read outside input: run the layers below the
  # screens under the address and undefined-behaviour sanitizers too.
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j "$jobs"
  ctest --preset asan -j "$jobs" -L 'rules|records|engine'

  # clang 16 builds every library and test with the fuzzer's coverage and the
  # sanitizers; the fuzz targets replay their kept inputs, then each gets a
  # short fresh run (five targets, about two minutes in all).
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs"
  bash scripts/fuzz.sh replay
  bash scripts/fuzz.sh run "${BRIXEL_FUZZ_SECONDS:-20}"
fi
