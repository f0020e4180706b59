#!/usr/bin/env bash
# Installs what is missing, builds Brixel and runs every test.
#   scripts/test.sh          every stage below
#   scripts/test.sh --quick  the Linux build and its tests only
# Stages:
#   linux     the optimised build and every CTest case of it; end-to-end cases
#             each run in an X server of their own (tests/e2e/lib/xsession.sh),
#             several at once, since they mostly wait for animations
#   packages  the .deb and .tar.gz; under CI (CI=true, as root) the .deb is
#             also checked with lintian, installed, played and removed again,
#             which changes the machine, so elsewhere it is only built
#   windows   both Windows presets cross-built; the 64-bit test programs, the
#             zip and its journeys run under wine
#   web       the web site built with emscripten; the platform contract suite
#             and the player's journey run in headless Chromium
#   sanitize  clang 16 with the address and undefined-behaviour sanitizers
#             (and the fuzzer's coverage) on all code: every suite but the
#             end-to-end ones, then the fuzz targets replay their kept inputs
#             and each fuzzes briefly
#   threads   GCC's ThreadSanitizer on all code: every suite but the
#             end-to-end ones (the tick thread, the solver's thread and the
#             engine lock meet in them)
#   journeys  the game's journeys (label e2e_journey: a game played, a
#             record stored, every screen opened, quitting) on the two
#             sanitizer builds above at once, each case in an X server of
#             its own; a sanitizer's report fails the case
# The time of each stage is printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
[ "${1:-}" = "--quick" ] && quick=1

jobs=$(nproc)
# End-to-end cases spend most of their time waiting, so more of them run at
# once than there are processors.
ctest_jobs=$((jobs * 3))
timings=()
stage_start=0
begin() {
  stage_name=$1
  stage_start=$SECONDS
  echo "== stage $stage_name"
}
end() {
  timings+=("$stage_name $((SECONDS - stage_start)) s")
}
report() {
  echo "== stage times"
  printf '   %s\n' "${timings[@]}"
}
trap report EXIT

begin deps
bash scripts/deps.sh
end

# Sounds go nowhere unless a test chooses an audio driver itself.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

begin linux
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$ctest_jobs"
end

[ "$quick" -eq 1 ] && exit 0

begin packages
cmake --preset package >/dev/null
cmake --build --preset package -j "$jobs" --target package
if [ "${CI:-}" = "true" ]; then
  deb=$(ls build/package/brixel_*.deb)
  lintian --fail-on error "$deb"
  bash tests/e2e/lib/xsession.sh bash tests/e2e/install_package.sh "$deb"
fi
end

# Windows: both presets cross-built with mingw-w64 (art from the native
# artgen just built). The 64-bit test programs and the journeys of its zip
# run under wine, in a wine prefix of their own; the 32-bit build is the game
# and its zip only.
begin windows
artgen="$PWD/build/dev/bin/artgen"
export WINEPREFIX="$PWD/build/win64/wine" WINEDEBUG=-all
# No prompts to install wine's .NET and browser engines, and no debugger
# holding a crashed program open: it fails at once instead.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
cmake --preset win64 -DBRIXEL_HOST_ARTGEN="$artgen" >/dev/null
cmake --build --preset win64 -j "$jobs"
# Wine's programs make real windows: they run in an X session of their own.
bash tests/e2e/lib/xsession.sh bash -c \
  'wineboot --init >/dev/null 2>&1 && ctest --preset win64 -j "$1"' windows "$jobs"
cmake --preset win32 -DBRIXEL_HOST_ARTGEN="$artgen" >/dev/null
cmake --build --preset win32 -j "$jobs" --target package
end

# The browser: the site (art from the native artgen) and its tests in
# headless Chromium, each with a fresh profile and a local server.
begin web
cmake --preset web -DBRIXEL_HOST_ARTGEN="$artgen" >/dev/null
cmake --build --preset web -j "$jobs"
ctest --preset web
end

# One sanitizer build serves both the suites and the fuzz targets.
begin sanitize
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset sanitize -j "$jobs"
bash scripts/fuzz.sh replay
bash scripts/fuzz.sh run "${BRIXEL_FUZZ_SECONDS:-20}"
end

begin threads
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
ctest --preset threads -j "$jobs"
end

# Both sets side by side; each one's output is shown once both are done.
begin journeys
ctest --preset journeys-asan -j "$jobs" >build/fuzz/journeys.log 2>&1 &
asan_journeys=$!
ctest --preset journeys-tsan -j "$jobs" >build/tsan/journeys.log 2>&1 &
tsan_journeys=$!
journeys_failed=0
wait "$asan_journeys" || journeys_failed=1
wait "$tsan_journeys" || journeys_failed=1
cat build/fuzz/journeys.log build/tsan/journeys.log
[ "$journeys_failed" -eq 0 ]
end
