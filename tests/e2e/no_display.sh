#!/usr/bin/env bash
# The game without a graphical display: DISPLAY unset, or naming a display no
# server answers on, and no Wayland display. It must end within 5 s with exit
# code 2 and one line on the error stream saying why, not run unseen.
# Needs no X server of its own.
# Usage: no_display.sh PROGRAM
set -euo pipefail

program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A display number with no server behind it: no lock file, no socket.
free_display=999
while [ -e "/tmp/.X$free_display-lock" ] || [ -e "/tmp/.X11-unix/X$free_display" ]; do
  free_display=$((free_display + 1))
done

failures=0
# Each case: a name, then the display number (none: DISPLAY unset).
for setting in "unset:" "without a server:$free_display"; do
  name=${setting%%:*}
  display=${setting#*:}
  run="$work/display$display"
  mkdir -p "$run/runtime"
  start=$(date +%s%N)
  set +e
  # An empty XDG_RUNTIME_DIR: not even the desktop's default Wayland socket.
  (cd "$run" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
    ${display:+DISPLAY=:$display} XDG_RUNTIME_DIR="$run/runtime" SDL_AUDIODRIVER=dummy \
    timeout 30 "$program" >"$run/out" 2>"$run/err")
  code=$?
  set -e
  elapsed_ms=$((($(date +%s%N) - start) / 1000000))
  lines=$(grep -c '^Brixel needs a graphical display: .' "$run/err" || true)
  echo "DISPLAY $name: exit code $code after $elapsed_ms ms"
  if [ "$code" -ne 2 ] || [ "$elapsed_ms" -gt 5000 ] || [ "$lines" -ne 1 ]; then
    echo "FAIL: DISPLAY $name: wanted exit code 2 within 5000 ms and one line" \
      "\"Brixel needs a graphical display: ...\" (got $lines)"
    echo "--- error stream"
    cat "$run/err"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "PASS"
