#!/usr/bin/env bash
# Wake-ups and CPU of the game at rest: starts the optimised program in an X
# session of its own (tests/e2e/lib/xsession.sh) with SDL's disk audio
# driver (so that what was played can be told), waits for the game screen, moves the pointer off the window and
# counts, over SECONDS seconds, the context switches of all the process's
# threads (/proc/PID/task/*/status) and its CPU time (/proc/PID/stat); then
# clicks a block (which plays sounds), lets the removal end and counts again.
#   bench/idle_bench.sh [PROGRAM] [SECONDS]
# PROGRAM defaults to build/play/bin/brixel (cmake --preset play), SECONDS to 20.
# Last line: wakeups_per_s=... cpu_percent=... after_sound_wakeups_per_s=... after_sound_cpu_percent=...
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$here/build/play/bin/brixel}
seconds=${2:-20}
program=$(realpath "$program" 2>/dev/null || echo "$program")
[ -x "$program" ] || { echo "no program at $program (cmake --preset play && cmake --build --preset play)"; exit 2; }
command -v xdotool >/dev/null || { echo "xdotool missing"; exit 77; }

if [ -z "${IDLE_BENCH_INSIDE:-}" ]; then
  IDLE_BENCH_INSIDE=1 exec bash "$here/tests/e2e/lib/xsession.sh" bash "$0" "$program" "$seconds"
fi

work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
. "$here/bench/gamescreen.sh"
start_game_screen "$program" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/played.raw" || exit 1

switches() {
  local total=0 v n
  for f in /proc/"$pid"/task/*/status; do
    v=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$f" 2>/dev/null || echo 0)
    n=$(awk '/^nonvoluntary_ctxt_switches/ {print $2}' "$f" 2>/dev/null || echo 0)
    total=$((total + ${v:-0} + ${n:-0}))
  done
  echo "$total"
}
cputicks() { awk '{print $14 + $15}' /proc/"$pid"/stat; }
hz=$(getconf CLK_TCK)

measure() {
  local s0 c0 s1 c1
  s0=$(switches); c0=$(cputicks)
  sleep "$seconds"
  s1=$(switches); c1=$(cputicks)
  awk -v ds=$((s1 - s0)) -v dc=$((c1 - c0)) -v t="$seconds" -v hz="$hz" \
    'BEGIN { printf "%.3f %.4f\n", ds / t, 100 * dc / hz / t }'
}

read -r idle_w idle_c < <(measure)
echo "at rest: $idle_w wake-ups/s, $idle_c % CPU"

# The bottom row always holds pieces: the cells are clicked from the left
# until one is a block, whose removal plays its sounds.
eval "$(xdotool getwindowgeometry --shell "$game")"
for column in $(seq 0 14); do
  xdotool mousemove $((X + 16 + column * 35 + 17)) $((Y + 15 + 14 * 35 + 17)) click 1
  sleep 1.5
  [ "$(stat -c %s "$work/played.raw" 2>/dev/null || echo 0)" -gt 0 ] && break
done
xdotool mousemove 2040 1530
sleep 3  # the removal's end, the last sound and the device's closing
played=$(stat -c %s "$work/played.raw" 2>/dev/null || echo 0)
[ "$played" -gt 0 ] || echo "no sound was played: the click found no block"
read -r sound_w sound_c < <(measure)
echo "after a sound ($played bytes played): $sound_w wake-ups/s, $sound_c % CPU"
echo "wakeups_per_s=$idle_w cpu_percent=$idle_c after_sound_wakeups_per_s=$sound_w after_sound_cpu_percent=$sound_c"
