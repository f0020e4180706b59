#!/usr/bin/env bash
# Measures the gallery on the current X display (not a test; prints figures):
#   1. idle cost: CPU time (user + system, from /proc/PID/stat) over SECONDS
#      while it shows FOLDER, as a percentage of one core;
#   2. pointer to screen: the pointer is moved across the first cell and back MOVES times (default 20) and
#      the gallery reports, per highlight change, the milliseconds from the
#      pointer message to the redraw that presented it.
# Usage: tools/gallery/measure.sh GALLERY FOLDER [SECONDS]
set -euo pipefail
gallery="$1"
folder="$2"
seconds="${3:-10}"
[ -n "${DISPLAY:-}" ] || { echo "no display"; exit 1; }

log=$(mktemp)
SDL_AUDIODRIVER=dummy "$gallery" --report "$folder" >"$log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -f "$log"' EXIT
for _ in $(seq 1 100); do grep -q '^ready' "$log" && break; sleep 0.1; done
id=$(xdotool search --sync --onlyvisible --name '^Brixel gallery$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$id")"
xdotool mousemove $((X + 3)) $((Y + HEIGHT - 3))  # off every cell
sleep 1

ticks=$(getconf CLK_TCK)
cpu() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
c0=$(cpu)
t0=$(date +%s.%N)
sleep "$seconds"
c1=$(cpu)
t1=$(date +%s.%N)
awk -v c="$((c1 - c0))" -v hz="$ticks" -v a="$t0" -v b="$t1" \
  'BEGIN { printf "idle: %.2f%% of one core (%.2f s CPU in %.1f s)\n", 100 * c / hz / (b - a), c / hz, b - a }'

# Pointer to screen: alternate between the first cell and the empty corner.
read -r cx cy <<<"$(awk '$1 == "cell" { print $3 + 2, $4 + 2; exit }' "$log")"
for _ in $(seq 1 "${MOVES:-20}"); do
  xdotool mousemove $((X + cx)) $((Y + cy))
  sleep 0.07
  xdotool mousemove $((X + 3)) $((Y + HEIGHT - 3))
  sleep 0.07
done
sleep 0.3
grep '^hover' "$log" | awk '{ n++; s += $3; if ($3 > m) m = $3 }
  END { printf "pointer to screen: %d changes, mean %.1f ms, max %d ms\n", n, s / n, m }'
