#!/usr/bin/env bash
# Private memory of the game on its game screen: starts the program in an X
# session of its own (tests/e2e/lib/xsession.sh) with SDL's dummy audio
# driver, waits for the game screen and reads, from /proc/PID, the anonymous
# resident memory (RssAnon of status: the heap, the decoded images, the
# threads' stacks and the libraries' written pages), the private dirty
# memory (smaps_rollup) and the largest anonymous mappings.
#   bench/memory_bench.sh [PROGRAM]
# PROGRAM defaults to build/package/bin/brixel (cmake --preset package).
# Last line: rss_anon_kb=... private_dirty_kb=... heap_kb=...
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$here/build/package/bin/brixel}
program=$(realpath "$program" 2>/dev/null || echo "$program")
[ -x "$program" ] || { echo "no program at $program (cmake --preset package && cmake --build --preset package)"; exit 2; }
command -v xdotool >/dev/null || { echo "xdotool missing"; exit 77; }

if [ -z "${MEMORY_BENCH_INSIDE:-}" ]; then
  MEMORY_BENCH_INSIDE=1 exec bash "$here/tests/e2e/lib/xsession.sh" bash "$0" "$program"
fi

work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
. "$here/bench/gamescreen.sh"
start_game_screen "$program" SDL_AUDIODRIVER=dummy || exit 1
sleep 1

anon=$(awk '/^RssAnon:/ {print $2}' /proc/"$pid"/status)
dirty=$(awk '/^Private_Dirty:/ {print $2}' /proc/"$pid"/smaps_rollup)
heap=$(awk '/^[0-9a-f]+-/ {name = $6} /^Anonymous:/ && name == "[heap]" {kb += $2} END {print kb + 0}' /proc/"$pid"/smaps)
echo "the largest anonymous mappings (kB, mapping):"
awk '/^[0-9a-f]+-/ {name = ($6 == "" ? "[anonymous]" : $6)} /^Anonymous:/ && $2 >= 64 {print "  " $2, name}' \
  /proc/"$pid"/smaps | sort -rn | head -8
echo "rss_anon_kb=$anon private_dirty_kb=$dirty heap_kb=$heap"
