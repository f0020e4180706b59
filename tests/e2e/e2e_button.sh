#!/usr/bin/env bash
# A button in a real window: the pointer entering, a press and a release
# reach OnCommand as they do on the headless backend, and the looks change
# on the screen.
set -euo pipefail
probe_bin="$1"
[ -n "${DISPLAY:-}" ] || { echo "no display: skipped"; exit 77; }
for tool in xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done

work=$(mktemp -d)
log="$work/probe.log"
probe_pid=""
cleanup() {
  [ -n "$probe_pid" ] && kill "$probe_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- probe output"
  cat "$log" || true
  exit 1
}
# Waits up to 10 s for the probe's output, from line `from` on, to hold
# exactly these lines in this order (and nothing else).
expect_lines() {
  local from=$1
  shift
  local want
  want=$(printf '%s\n' "$@")
  for _ in $(seq 1 100); do
    [ "$(tail -n +"$from" "$log")" = "$want" ] && return 0
    sleep 0.1
  done
  fail "expected from line $from: $(echo "$want" | tr '\n' ' ')"
}
pixel() {
  import -window root "$work/screen.png"
  convert "$work/screen.png" -format "%[hex:p{$1,$2}]" info: | cut -c1-6
}
expect_pixel() {
  local got=""
  for _ in $(seq 1 20); do
    got=$(pixel "$1" "$2")
    [ "$got" = "$3" ] && return 0
    sleep 0.1
  done
  fail "pixel ($1, $2) is $got, expected $3 ($4)"
}

SDL_AUDIODRIVER=dummy "$probe_bin" "$work/button.clp" >"$log" 2>&1 &
probe_pid=$!
expect_lines 1 ready
id=$(xdotool search --sync --onlyvisible --name '^Brixel button probe$' | head -n 1)
[ -n "$id" ] || fail "no window"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$id")"
x0=$X
y0=$Y

# Outside the button, then in: capture, focus, hover; the hover look shows.
xdotool mousemove $((x0 + 20)) $((y0 + 20))
sleep 0.2
expect_pixel $((x0 + 95)) $((y0 + 85)) FF0000 "normal look"
for step in 1 2 3 4; do
  xdotool mousemove $((x0 + 60 + 10 * step)) $((y0 + 90))
  sleep 0.05
done
xdotool mousemove $((x0 + 150)) $((y0 + 100))
expect_lines 2 "command 16" "command 4" "command 1"
expect_pixel $((x0 + 95)) $((y0 + 85)) 00FF00 "hover look"

# Press and release over the button: a click.
xdotool mousedown 1
expect_lines 2 "command 16" "command 4" "command 1" "command 64"
expect_pixel $((x0 + 95)) $((y0 + 85)) 0000FF "pressed look"
xdotool mouseup 1
expect_lines 2 "command 16" "command 4" "command 1" "command 64" "command 128" "command 1024"

# Leaving gives up hover and capture.
xdotool mousemove $((x0 + 280)) $((y0 + 180))
expect_lines 2 "command 16" "command 4" "command 1" "command 64" "command 128" "command 1024" \
  "command 2" "command 32"

xdotool key --clearmodifiers Escape
status=0
for _ in $(seq 1 50); do
  kill -0 "$probe_pid" 2>/dev/null || break
  sleep 0.1
done
wait "$probe_pid" || status=$?
probe_pid=""
[ "$status" -eq 0 ] || fail "the probe ended with code $status"
echo ok
